# Libraries of the hosts. With ORBI_STATIC_SYSTEM_LIBS the terminal host's curses and the
# pictures' zlib are linked in statically where the static archives exist, so that a
# headless run loads no terminal library at start; otherwise the shared ones are linked.
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(NCURSESW REQUIRED ncursesw)

set(ORBI_CURSES_LIBRARIES ${NCURSESW_LINK_LIBRARIES})
set(ORBI_ZLIB_LIBRARY ZLIB::ZLIB)
set(ORBI_CURSES_LINKED_STATICALLY OFF)
set(ORBI_ZLIB_LINKED_STATICALLY OFF)
if(ORBI_STATIC_SYSTEM_LIBS)
  find_library(ORBI_ncursesw_STATIC NAMES libncursesw.a)
  find_library(ORBI_tinfo_STATIC NAMES libtinfo.a)
  if(ORBI_ncursesw_STATIC AND ORBI_tinfo_STATIC)
    set(ORBI_CURSES_LIBRARIES ${ORBI_ncursesw_STATIC} ${ORBI_tinfo_STATIC})
    set(ORBI_CURSES_LINKED_STATICALLY ON)
  endif()
  find_library(ORBI_ZLIB_STATIC NAMES libz.a)
  if(ORBI_ZLIB_STATIC)
    set(ORBI_ZLIB_LIBRARY ${ORBI_ZLIB_STATIC})
    set(ORBI_ZLIB_LINKED_STATICALLY ON)
  endif()
endif()

target_include_directories(orbi_hosts SYSTEM PRIVATE ${NCURSESW_INCLUDE_DIRS} ${ZLIB_INCLUDE_DIRS})
target_link_libraries(orbi_hosts PUBLIC ${ORBI_CURSES_LIBRARIES} ${ORBI_ZLIB_LIBRARY})

# The window host's SDL2 and the terminal host's sixel encoder (chafa) are looked up with
# dlopen when they are first used: only their headers are needed to build, so that a run
# of another host loads neither library nor what they depend on.
pkg_check_modules(SDL2 REQUIRED sdl2)
pkg_check_modules(CHAFA REQUIRED chafa)
target_include_directories(orbi_hosts SYSTEM PRIVATE ${SDL2_INCLUDE_DIRS} ${CHAFA_INCLUDE_DIRS})
target_link_libraries(orbi_hosts PUBLIC ${CMAKE_DL_LIBS})
