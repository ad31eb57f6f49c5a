# Third-party libraries the portable core uses. nlohmann-json, Asio and dtl (the difference of two sequences)
# are header-only; fmt is compiled once
# into `vozelo_fmt` (terceiros/fmt.cpp) and used in its compiled mode everywhere, which keeps its
# implementation out of every file that formats. On a native build the headers come from the system; a cross
# build (mingw) sees them through a staging folder of links, so that no Linux system header leaks into it.
find_package(Threads REQUIRED)

add_library(vozelo_terceiros_cabecalhos INTERFACE)
target_compile_definitions(vozelo_terceiros_cabecalhos INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
if(CMAKE_CROSSCOMPILING)
  set(_palco "${CMAKE_BINARY_DIR}/terceiros/include")
  file(MAKE_DIRECTORY "${_palco}")
  foreach(_item nlohmann fmt asio asio.hpp stb dtl)
    if(NOT EXISTS "${_palco}/${_item}")
      file(CREATE_LINK "/usr/include/${_item}" "${_palco}/${_item}" SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(vozelo_terceiros_cabecalhos SYSTEM INTERFACE "${_palco}")
endif()
if(NOT EXISTS "/usr/include/dtl/dtl.hpp")
  message(FATAL_ERROR "falta o dtl (libdtl-dev): scripts/dependencias o instala")
endif()

add_library(vozelo_fmt STATIC "${PROJECT_SOURCE_DIR}/terceiros/fmt.cpp")
target_link_libraries(vozelo_fmt PRIVATE vozelo_terceiros_cabecalhos)
# Floating-point formatting gives the same digits on every compiler, as the core's own maths.
target_compile_options(vozelo_fmt PRIVATE -ffp-contract=off)

add_library(vozelo_terceiros INTERFACE)
target_link_libraries(vozelo_terceiros INTERFACE vozelo_terceiros_cabecalhos vozelo_fmt Threads::Threads)
if(WIN32)
  target_link_libraries(vozelo_terceiros INTERFACE ws2_32 mswsock)
endif()
# libspng decodes PNG pictures. Debian ships it for the native build only; the cross build goes without (and
# refuses PNG pictures).
if(NOT CMAKE_CROSSCOMPILING)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(VOZELO_SPNG REQUIRED IMPORTED_TARGET GLOBAL spng)
endif()
