# The ctest comandos_ts (cmake -P, with GERADO and COMMITADO set): fails, with what to do, while the pages'
# committed command module differs from the one the build generated from the command table.
file(READ "${GERADO}" _gerado)
if(EXISTS "${COMMITADO}")
  file(READ "${COMMITADO}" _commitado)
else()
  set(_commitado "")
endif()
if(NOT _gerado STREQUAL _commitado)
  message(FATAL_ERROR "web/src/comandos.gerado.ts nao bate com a tabela de comandos.\n"
    "Rode: cmake --build --preset padrao --target atualizar_comandos_ts (e faca commit do arquivo).\n"
    "Gerado: ${GERADO}")
endif()
message(STATUS "comandos.gerado.ts bate com a tabela de comandos")
