/*
 * Opens the audio channel over the application's capture device and builds the microphone test on
 * it, along with the services that transcribe the test's clip. The account pointer is copied once,
 * so `estado.conta` must be set before this runs; settings are read from `estado` at each use
 * instead.
 */
#include "app/montagem_do_audio.hpp"

#include "audio/trecho_de_teste.hpp"
#include "conta/conta.hpp"
#include "conta/token.hpp"
#include "nucleo/estado.hpp"

namespace vozelo::app {

using namespace audio;

namespace {

// Where no FLAC encoder is given, every compression attempt fails and the WAV goes up.
class SemFlac final : public plataforma::CodificadorFlac {
 public:
  std::expected<std::string, plataforma::FalhaFlac> codificar(const plataforma::FormatoFlac&,
                                                              std::span<const std::int32_t>) override {
    return std::unexpected(plataforma::FalhaFlac{plataforma::FalhaFlac::Etapa::configuracao, "sem codificador"});
  }
};

}  // namespace

std::shared_ptr<audio::ServicosDeAudio> montar_audio(nucleo::Aplicativo& app, nucleo::AppState& estado) {
  // Without a capture device there are no audio services at all, and the caller gets null.
  if (!app.plataforma.captador) return nullptr;
  auto servicos = std::make_shared<ServicosDeAudio>();
  servicos->captador = app.plataforma.captador;
  servicos->canal.emplace(iniciar_audio(app.plataforma.captador));

  const std::shared_ptr<conta::Conta> conta = estado.conta;
  auto trecho = std::make_shared<ServicosDoTrecho>();
  // The token is asked for at each use rather than stored here. With no account or no HTTP client
  // there is none to give.
  trecho->token_valido = [conta, cliente = app.plataforma.cliente_http]() -> std::optional<std::string> {
    if (!conta || !cliente) return std::nullopt;
    return conta::token_valido(*conta);
  };
  // Both values are copied out in one `com` call, so they come from the same view of the settings.
  trecho->vocabulario_e_modelo = [&estado] {
    return estado.config.com([](const lib::Config& c) { return std::pair{c.vocabulario, c.modelo_stt}; });
  };
  trecho->cliente = app.plataforma.cliente_http;
  // Takes the address and key from the account's own backend, so they match the token it gives.
  trecho->destino = conta ? audio::DestinoDaTranscricao{conta->backend().endereco_base, conta->backend().chave_publica}
                          : audio::destino_da_construcao();
  trecho->flac = app.plataforma.flac ? app.plataforma.flac : std::make_shared<SemFlac>();
  trecho->agora_ms = [&app] { return app.relogio.unix_ms(); };
  trecho->emitir = [&app](lib::Evento evento, const base::json::Valor& dados) { emitir(app, evento, dados); };

  // The channel must already be emplaced, as it is dereferenced here. The test also keeps pointers
  // to the signals in `estado` and to the clock, so both must outlive it.
  DependenciasDoTeste d{*servicos->canal,
                        &estado.sinais.em_ditado,
                        &estado.sinais.teste_microfone_ativo,
                        [&estado] { return estado.config.com([](const lib::Config& c) { return c.microfone; }); },
                        trecho->emitir,
                        ao_cortar_em_tarefa(app.tarefas, trecho),
                        &app.relogio};
  servicos->teste = std::make_unique<TesteDoMicrofone>(std::move(d));
  return servicos;
}

}  // namespace vozelo::app
