// The transcription of one microphone-test snippet: encoded for upload, sent once (no retry) marked as a
// test, and its cleaned text sent to the windows as "vozelo:teste_texto". A missing sign-in drops the
// snippet silently; a failed upload is one log line. Runs as a task of the runtime (it blocks for the
// upload); several may run at once and their texts may arrive out of order.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "audio/canal_audio.hpp"
#include "audio/teste_microfone.hpp"
#include "base/tarefas.hpp"
#include "audio/transcricao.hpp"
#include "plataforma/flac.hpp"
#include "plataforma/http.hpp"

namespace vozelo::audio {

struct ServicosDoTrecho {
  std::function<std::optional<std::string>()> token_valido;  // the access token, renewed when needed
  // The settings' `vocabulario` and `modelo_stt`, copied under the settings lock.
  std::function<std::pair<std::string, std::string>()> vocabulario_e_modelo;
  std::shared_ptr<plataforma::ClienteHttp> cliente;
  audio::DestinoDaTranscricao destino;
  std::shared_ptr<plataforma::CodificadorFlac> flac;
  std::function<std::int64_t()> agora_ms;  // Unix milliseconds, for the wording of an exhausted quota
  Emissor emitir;
};

void transcrever_trecho_de_teste(Gravacao trecho, const ServicosDoTrecho& servicos);

// The microphone test's `ao_cortar`: each snippet's transcription as its own task on the runtime.
std::function<void(Gravacao)> ao_cortar_em_tarefa(base::Agendador& tarefas,
                                                  std::shared_ptr<const ServicosDoTrecho> servicos);

}  // namespace vozelo::audio
