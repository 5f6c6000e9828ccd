# Libraries of the hosts. The terminal host's curses is linked in statically where the
# static archives exist, so that a headless run loads no terminal library at start.
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(NCURSESW REQUIRED ncursesw)

set(ORBI_CURSES_LIBRARIES "")
foreach(lib ncursesw tinfo)
  find_library(ORBI_${lib}_STATIC NAMES lib${lib}.a)
  if(ORBI_${lib}_STATIC)
    list(APPEND ORBI_CURSES_LIBRARIES ${ORBI_${lib}_STATIC})
  endif()
endforeach()
list(LENGTH ORBI_CURSES_LIBRARIES ORBI_CURSES_STATIC_COUNT)
if(NOT ORBI_CURSES_STATIC_COUNT EQUAL 2)
  set(ORBI_CURSES_LIBRARIES ${NCURSESW_LINK_LIBRARIES})
endif()

find_library(ORBI_ZLIB_STATIC NAMES libz.a)
if(ORBI_ZLIB_STATIC)
  set(ORBI_ZLIB_LIBRARY ${ORBI_ZLIB_STATIC})
else()
  set(ORBI_ZLIB_LIBRARY ZLIB::ZLIB)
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
