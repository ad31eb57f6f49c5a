# cmake -P: a build that reads its addresses from the environment is refused when anything real is baked in.
# Each case configures the check alone in a child cmake and compares its verdict.
set(_modulo "${CMAKE_CURRENT_LIST_DIR}/../../cmake/EnderecosDoAmbiente.cmake")
set(_placeholders
  -DVOZELO_ENDERECO_BASE=http://substituto.vozelo.invalid
  -DVOZELO_ENDERECO_NOVIDADES=http://substituto.vozelo.invalid/atualiza/novidades.json
  -DVOZELO_ATUALIZACAO_ENDERECO=http://substituto.vozelo.invalid/atualiza/latest.json
  -DVOZELO_ATUALIZACAO_RESERVA= -DVOZELO_ATUALIZACAO_CHAVE=)
# name | expected (aceita/recusa) | what differs from the placeholders, separated by blanks
set(_casos
  "só substitutos|aceita|-DVOZELO_ENDERECOS_DO_AMBIENTE=ON"
  "os padrões da release|aceita|-DVOZELO_ENDERECOS_DO_AMBIENTE=ON -DVOZELO_ENDERECO_BASE=https://backend.vozelo.invalid -DVOZELO_ATUALIZACAO_RESERVA=https://reserva.vozelo.invalid/atualiza/latest.json"
  "backend de verdade|recusa|-DVOZELO_ENDERECOS_DO_AMBIENTE=ON -DVOZELO_ENDERECO_BASE=https://api.exemplo.com"
  "backend em loopback|recusa|-DVOZELO_ENDERECOS_DO_AMBIENTE=ON -DVOZELO_ENDERECO_BASE=http://127.0.0.1"
  ".invalid no meio do nome|recusa|-DVOZELO_ENDERECOS_DO_AMBIENTE=ON -DVOZELO_ENDERECO_BASE=https://x.invalid.exemplo.com"
  "novidades de verdade|recusa|-DVOZELO_ENDERECOS_DO_AMBIENTE=ON -DVOZELO_ENDERECO_NOVIDADES=https://exemplo.com/n.json"
  "reserva de verdade|recusa|-DVOZELO_ENDERECOS_DO_AMBIENTE=ON -DVOZELO_ATUALIZACAO_RESERVA=https://exemplo.com/l.json"
  "chave de atualização|recusa|-DVOZELO_ENDERECOS_DO_AMBIENTE=ON -DVOZELO_ATUALIZACAO_CHAVE=00112233"
  "demonstração|aceita|-DVOZELO_ENDERECOS_DO_AMBIENTE=ON -DVOZELO_DEMONSTRACAO=ON"
  "demonstração sem ler o ambiente|recusa|-DVOZELO_ENDERECOS_DO_AMBIENTE=OFF -DVOZELO_DEMONSTRACAO=ON"
  "release com backend de verdade|aceita|-DVOZELO_ENDERECOS_DO_AMBIENTE=OFF -DVOZELO_ENDERECO_BASE=https://api.exemplo.com -DVOZELO_ATUALIZACAO_CHAVE=00112233")

set(_falhas 0)
foreach(_caso IN LISTS _casos)
  string(REPLACE "|" ";" _partes "${_caso}")
  list(GET _partes 0 _nome)
  list(GET _partes 1 _esperado)
  list(GET _partes 2 _opcoes)
  separate_arguments(_opcoes UNIX_COMMAND "${_opcoes}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" ${_placeholders} ${_opcoes} "-DMODULO=${_modulo}"
      -P "${CMAKE_CURRENT_LIST_DIR}/enderecos_do_ambiente_caso.cmake"
    RESULT_VARIABLE _status OUTPUT_QUIET ERROR_VARIABLE _erro)
  if(_status EQUAL 0)
    set(_veredito aceita)
  else()
    set(_veredito recusa)
  endif()
  if(NOT _veredito STREQUAL _esperado)
    message(SEND_ERROR "${_nome}: esperava '${_esperado}', veio '${_veredito}' ${_erro}")
    math(EXPR _falhas "${_falhas} + 1")
  endif()
endforeach()
if(_falhas)
  message(FATAL_ERROR "${_falhas} caso(s) errado(s)")
endif()
