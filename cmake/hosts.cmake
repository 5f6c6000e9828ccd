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

# The web host's server is Boost.Beast on Asio, header-only. Without it the program is built
# all the same, and --host web says that it is not built in.
find_package(Boost 1.70 CONFIG QUIET)
find_package(Threads REQUIRED)
if(Boost_FOUND)
  find_path(ORBI_BEAST_INCLUDE_DIR boost/beast/websocket.hpp PATHS ${Boost_INCLUDE_DIRS}
    NO_DEFAULT_PATH)
endif()
set(ORBI_WEB_HOST_SOURCES ${CMAKE_SOURCE_DIR}/src/hosts/web_host.cpp
  ${CMAKE_SOURCE_DIR}/src/hosts/web_server.cpp ${CMAKE_SOURCE_DIR}/src/hosts/web_http.cpp)
if(Boost_FOUND AND ORBI_BEAST_INCLUDE_DIR)
  set(ORBI_WEB_HOST ON)
  set_property(TARGET orbi_hosts APPEND PROPERTY SOURCES ${ORBI_WEB_HOST_SOURCES})
  target_include_directories(orbi_hosts SYSTEM PUBLIC ${ORBI_BEAST_INCLUDE_DIR})
  target_compile_definitions(orbi_hosts PUBLIC BOOST_BEAST_USE_STD_STRING_VIEW
    BOOST_ASIO_NO_DEPRECATED)
else()
  set(ORBI_WEB_HOST OFF)
  set_property(TARGET orbi_hosts APPEND PROPERTY SOURCES
    ${CMAKE_SOURCE_DIR}/src/hosts/web_host_absent.cpp)
  message(WARNING "Boost.Beast (Debian: libboost-dev) not found: orbiplot is built without "
    "its web host.")
endif()
target_link_libraries(orbi_hosts PUBLIC Threads::Threads)

# The web host's page and its script, put into the program.
foreach(page html js)
  set(page_cpp ${CMAKE_BINARY_DIR}/generated/web_page_${page}.cpp)
  if(page STREQUAL html)
    set(page_name WebPageHtml)
  else()
    set(page_name WebPageScript)
  endif()
  add_custom_command(
    OUTPUT ${page_cpp}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/src/hosts/web_page.${page}
      -DOUTPUT=${page_cpp} -DNAME=${page_name} -DHEADER=hosts/web_page.h
      -P ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/src/hosts/web_page.${page} ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake
    COMMENT "Putting the web host's web_page.${page} into the program")
  set_property(TARGET orbi_hosts APPEND PROPERTY SOURCES ${page_cpp})
endforeach()
