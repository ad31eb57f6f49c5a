/*
 * Takes one cut recording through token, settings, encoding, upload and text cleaning, and ends in
 * at most one event. `ao_cortar_em_tarefa` wraps that blocking path in a task, so the test thread
 * can go back to polling the level. Each task shares ownership of the services.
 */
#include "audio/trecho_de_teste.hpp"

#include <fmt/format.h>

#include "audio/envio.hpp"
#include "base/chave_unica.hpp"
#include "base/tempo.hpp"
#include "base/unicode.hpp"
#include "lib/diario.hpp"
#include "texto/cadeia.hpp"

namespace vozelo::audio {

void transcrever_trecho_de_teste(Gravacao trecho, const ServicosDoTrecho& s) {
  const auto token = s.token_valido();
  if (!token) return;
  auto [vocabulario, modelo_stt] = s.vocabulario_e_modelo();
  // Moves out only `wav`, so `trecho.segundos` can still be read for the metadata.
  auto envio = preparar_envio_audio(std::move(trecho.wav), *s.flac);
  audio::PedidoDeTranscricao pedido;
  pedido.audio = std::move(envio);
  pedido.meta.vocabulario = std::move(vocabulario);
  pedido.meta.teste = true;
  pedido.meta.segundos = trecho.segundos;
  pedido.meta.modelo_stt = std::move(modelo_stt);
  pedido.chave_idem = base::chave_unica();
  const auto resposta = audio::transcrever_audio(*s.cliente, s.destino, *token, std::move(pedido));
  if (!resposta) {
    const auto texto = audio::texto_do_erro(resposta.error(), s.agora_ms ? s.agora_ms() : base::agora_em_ms());
    lib::escrever_no_diario(fmt::format("[mic_teste] trecho nao transcrito: {}", lib::texto_de_fora(texto)));
    return;
  }
  const std::string limpo = texto::limpar_texto_ditado(resposta->texto);
  // Trimming only decides whether there is text to send; `limpo` itself goes out untrimmed.
  if (!base::aparar(limpo).empty()) s.emitir("vozelo:teste_texto", base::json::Valor(limpo));
}

std::function<void(Gravacao)> ao_cortar_em_tarefa(base::Agendador& tarefas,
                                                  std::shared_ptr<const ServicosDoTrecho> servicos) {
  // `tarefas` is held by reference, so it must outlive the returned function.
  return [&tarefas, servicos = std::move(servicos)](Gravacao trecho) {
    tarefas.lancar([trecho = std::move(trecho), servicos]() mutable {
      transcrever_trecho_de_teste(std::move(trecho), *servicos);
    });
  };
}

}  // namespace vozelo::audio
