// Compiled (never built) by the ctest eventos_fora_da_tabela (cmake/compilar_evento.cmake) with NOME set to
// a string literal: it compiles only when NOME is an event of lib/eventos_das_paginas.hpp, both as a constant
// and as the argument of an emitter.
#include "lib/eventos_das_paginas.hpp"

inline constexpr vozelo::lib::paginas::Evento kEvento = NOME;
static_assert(!kEvento.nome().empty());

void emitir_para_ver(vozelo::lib::paginas::Evento evento);
inline void chamar_para_ver() { emitir_para_ver(NOME); }
