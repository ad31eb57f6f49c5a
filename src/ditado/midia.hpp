// The media pause of a dictation, over the platform's media sessions. `pausar_midia` and `retomar_midia`
// report failures on standard error only (`lib::escrever_no_erro`: "[midia] nao consegui pausar: ...",
// "... retomar: ..."); nothing else sees them.
//
// `tarefa_pausar_midia` is the pause task of dictation number `numero`: when the pause succeeds it sets
// `musica_pausada`; when by then that dictation's key was already released (the release found the flag still
// clear and asked for no resume), it takes the flag back and resumes at once, so media is never left paused.
// Threads: the pool for blocking work (the calls wait up to the port's 5 s).
#pragma once

#include <atomic>
#include <cstdint>

#include "ditado/servicos.hpp"

namespace vozelo::ditado {

bool pausar_midia(plataforma::SessoesDeMidia& midia);
void retomar_midia(plataforma::SessoesDeMidia& midia);

void tarefa_pausar_midia(ServicosDoDitado& s, std::atomic<bool>& musica_pausada, const std::atomic<bool>& em_ditado,
                         std::uint64_t numero);

}  // namespace vozelo::ditado
