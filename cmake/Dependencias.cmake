# Header-only libraries the portable core uses. On a native build they come from the system; a cross build
# (mingw) sees them through a staging folder of links, so that no Linux system header leaks into it.
find_package(Threads REQUIRED)

add_library(vozelo_terceiros INTERFACE)
target_compile_definitions(vozelo_terceiros INTERFACE FMT_HEADER_ONLY ASIO_STANDALONE ASIO_NO_DEPRECATED)
if(CMAKE_CROSSCOMPILING)
  set(_palco "${CMAKE_BINARY_DIR}/terceiros/include")
  file(MAKE_DIRECTORY "${_palco}")
  foreach(_item nlohmann fmt asio asio.hpp stb)
    if(NOT EXISTS "${_palco}/${_item}")
      file(CREATE_LINK "/usr/include/${_item}" "${_palco}/${_item}" SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(vozelo_terceiros SYSTEM INTERFACE "${_palco}")
  if(WIN32)
    target_link_libraries(vozelo_terceiros INTERFACE ws2_32 mswsock)
  endif()
endif()
target_link_libraries(vozelo_terceiros INTERFACE Threads::Threads)

# libspng decodes PNG pictures. Debian ships it for the native build only; the cross build goes without (and
# refuses PNG pictures).
if(NOT CMAKE_CROSSCOMPILING)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(VOZELO_SPNG REQUIRED IMPORTED_TARGET GLOBAL spng)
endif()
