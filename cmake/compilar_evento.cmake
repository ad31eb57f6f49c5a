# The ctest eventos_fora_da_tabela (cmake -P, with COMPILADOR, FONTES and PADRAO set): an event name of the
# table makes a `lib::paginas::Evento`, and a name the table lacks does not compile, for the table's reason.
function(compilar nome saida)
  execute_process(
    COMMAND "${COMPILADOR}" "-std=${PADRAO}" -fsyntax-only "-I${FONTES}/src" "-DNOME=\"${nome}\""
            "${FONTES}/tests/lib/evento_por_nome.cpp"
    RESULT_VARIABLE _rc
    OUTPUT_VARIABLE _saida
    ERROR_VARIABLE _saida)
  set(${saida} "${_rc}" PARENT_SCOPE)
  set(${saida}_texto "${_saida}" PARENT_SCOPE)
endfunction()

compilar("vozelo:estado" _bom)
if(NOT _bom EQUAL 0)
  message(FATAL_ERROR "um evento da tabela nao compilou:\n${_bom_texto}")
endif()
compilar("vozelo:fora-da-tabela" _ruim)
if(_ruim EQUAL 0)
  message(FATAL_ERROR "um evento fora da tabela compilou")
endif()
if(NOT _ruim_texto MATCHES "evento_fora_de_kEventos")
  message(FATAL_ERROR "um evento fora da tabela falhou por outro motivo:\n${_ruim_texto}")
endif()
message(STATUS "so os eventos da tabela compilam")
