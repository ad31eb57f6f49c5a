# The pages carried inside the program: web/ is built by Vite into web/dist (npm ci first when its modules
# are missing or older than the lock), then a host tool packs every file of web/dist, gzip-compressed, into a
# generated source. Defines `vozelo_paginas`, the table of plataforma/paginas.hpp.
#
# Before the pages are built, a second host tool writes the pages' module of the page commands from the
# command table into the build folder (VOZELO_COMANDOS_TS). The pages build against the copy committed as
# web/src/comandos.gerado.ts, so web/ stays usable with npm alone; the ctest comandos_ts fails while the two
# differ, and the target atualizar_comandos_ts copies the generated one over the committed one.
find_package(ZLIB REQUIRED)
find_program(VOZELO_NPM npm REQUIRED)

set(VOZELO_WEB "${PROJECT_SOURCE_DIR}/web")
set(VOZELO_WEB_DIST "${VOZELO_WEB}/dist")

file(GLOB_RECURSE _vozelo_web_fontes CONFIGURE_DEPENDS "${VOZELO_WEB}/src/*" "${VOZELO_WEB}/public/*")
list(APPEND _vozelo_web_fontes
  "${VOZELO_WEB}/index.html" "${VOZELO_WEB}/barra.html" "${VOZELO_WEB}/notepad.html"
  "${VOZELO_WEB}/package.json" "${VOZELO_WEB}/tsconfig.json" "${VOZELO_WEB}/vite.config.ts")

add_custom_command(
  OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/web-modulos.stamp"
  COMMAND "${CMAKE_COMMAND}" -DNPM=${VOZELO_NPM} -DWEB=${VOZELO_WEB} -P "${PROJECT_SOURCE_DIR}/cmake/npm_ci.cmake"
  COMMAND "${CMAKE_COMMAND}" -E touch "${CMAKE_CURRENT_BINARY_DIR}/web-modulos.stamp"
  DEPENDS "${VOZELO_WEB}/package-lock.json" "${PROJECT_SOURCE_DIR}/cmake/npm_ci.cmake"
  COMMENT "Front end: npm ci when needed"
  VERBATIM)

add_executable(vozelo_gerar_comandos_ts
  "${PROJECT_SOURCE_DIR}/tools/gerar_comandos_ts.cpp" "${PROJECT_SOURCE_DIR}/src/lib/tabela_de_comandos.cpp")
target_include_directories(vozelo_gerar_comandos_ts PRIVATE "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(vozelo_gerar_comandos_ts PRIVATE vozelo_opcoes vozelo_terceiros)

set(VOZELO_COMANDOS_TS "${CMAKE_BINARY_DIR}/web/comandos.gerado.ts" CACHE INTERNAL "The pages' command module as the build generates it")
add_custom_command(
  OUTPUT "${VOZELO_COMANDOS_TS}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/web"
  COMMAND vozelo_gerar_comandos_ts "${VOZELO_COMANDOS_TS}"
  DEPENDS vozelo_gerar_comandos_ts
  COMMENT "Front end: the pages' command module from the command table"
  VERBATIM)
add_custom_target(vozelo_comandos_ts ALL DEPENDS "${VOZELO_COMANDOS_TS}")
add_custom_target(atualizar_comandos_ts
  COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${VOZELO_COMANDOS_TS}" "${VOZELO_WEB}/src/comandos.gerado.ts"
  DEPENDS "${VOZELO_COMANDOS_TS}"
  COMMENT "Front end: web/src/comandos.gerado.ts from the command table"
  VERBATIM)

add_custom_command(
  OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/web-dist.stamp"
  COMMAND "${VOZELO_NPM}" run --silent build
  COMMAND "${CMAKE_COMMAND}" -E touch "${CMAKE_CURRENT_BINARY_DIR}/web-dist.stamp"
  WORKING_DIRECTORY "${VOZELO_WEB}"
  DEPENDS ${_vozelo_web_fontes} "${CMAKE_CURRENT_BINARY_DIR}/web-modulos.stamp" "${VOZELO_COMANDOS_TS}"
  COMMENT "Front end: vite build into web/dist"
  VERBATIM)

add_executable(vozelo_empacotar_paginas "${PROJECT_SOURCE_DIR}/tools/empacotar_paginas.cpp")
target_link_libraries(vozelo_empacotar_paginas PRIVATE vozelo_opcoes ZLIB::ZLIB)

add_custom_command(
  OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/paginas_embutidas.cpp"
  COMMAND vozelo_empacotar_paginas "${VOZELO_WEB_DIST}" "${CMAKE_CURRENT_BINARY_DIR}/paginas_embutidas.cpp"
  DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/web-dist.stamp" vozelo_empacotar_paginas
  COMMENT "Front end: packing web/dist into the program"
  VERBATIM)

add_library(vozelo_paginas STATIC "${CMAKE_CURRENT_BINARY_DIR}/paginas_embutidas.cpp")
target_include_directories(vozelo_paginas PUBLIC "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(vozelo_paginas PRIVATE vozelo_opcoes)
