# A build that takes its addresses from the environment (VOZELO_ENDERECOS_DO_AMBIENTE: the test builds and the
# local demonstration's) must have nothing real baked in: every backend, feed and updater address a
# placeholder (a host under ".invalid", which never resolves) or empty, and no release key. So a build made
# for a real backend never reads its addresses, nor the key it trusts for updates, from the environment:
# configuring one with both fails here.
#
#   vozelo_conferir_enderecos_do_ambiente()   reads the cache variables below; FATAL_ERROR on a real value,
#                                             and on a demonstration build that would not read them
function(vozelo_conferir_enderecos_do_ambiente)
  # The demonstration's program is pointed at the stand-in through the environment.
  if(VOZELO_DEMONSTRACAO AND NOT VOZELO_ENDERECOS_DO_AMBIENTE)
    message(FATAL_ERROR "VOZELO_DEMONSTRACAO precisa de VOZELO_ENDERECOS_DO_AMBIENTE: é pelo ambiente que o "
      "programa recebe o endereço do servidor local.")
  endif()
  if(NOT VOZELO_ENDERECOS_DO_AMBIENTE)
    return()
  endif()
  foreach(variavel VOZELO_ENDERECO_BASE VOZELO_ENDERECO_NOVIDADES VOZELO_ATUALIZACAO_ENDERECO
                   VOZELO_ATUALIZACAO_RESERVA)
    set(valor "${${variavel}}")
    if(valor STREQUAL "")
      continue()
    endif()
    if(NOT valor MATCHES "^[a-z]+://[^/:]+\\.invalid(:[0-9]+)?(/.*)?$")
      message(FATAL_ERROR "VOZELO_ENDERECOS_DO_AMBIENTE lê os endereços do ambiente, mas ${variavel} é um "
        "endereço de verdade (${valor}): uma build com endereço de verdade nunca lê o ambiente. Deixe o "
        "substituto (um host .invalid) ou desligue VOZELO_ENDERECOS_DO_AMBIENTE.")
    endif()
  endforeach()
  if(NOT "${VOZELO_ATUALIZACAO_CHAVE}" STREQUAL "")
    message(FATAL_ERROR "VOZELO_ENDERECOS_DO_AMBIENTE lê a chave de atualização do ambiente: uma build com "
      "VOZELO_ATUALIZACAO_CHAVE não pode ligá-lo.")
  endif()
endfunction()
