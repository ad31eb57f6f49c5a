#include "audio/canal_audio.hpp"

#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include <fmt/format.h>

#include "audio/amostras.hpp"
#include "audio/recepcao.hpp"
#include "audio/wav.hpp"
#include "base/canal.hpp"
#include "base/linha.hpp"
#include "lib/diario.hpp"

namespace vozelo::audio {
namespace {

// The answering end of one request: answers at most once; dropped unanswered, it closes the channel so
// that the waiting caller learns that no reply will come.
template <class T>
class Respondedor {
 public:
  explicit Respondedor(std::shared_ptr<base::Canal<T>> canal) : canal_(std::move(canal)) {}
  Respondedor(Respondedor&&) = default;
  Respondedor& operator=(Respondedor&&) = default;
  ~Respondedor() {
    if (canal_) canal_->fechar();
  }
  // A requester that went away is not an error: the reply is simply dropped.
  void responder(T valor) {
    if (canal_) canal_->enviar(std::move(valor));
  }

 private:
  std::shared_ptr<base::Canal<T>> canal_;
};

struct Iniciar {
  std::string microfone;
  Respondedor<std::expected<void, std::string>> resposta;
};
struct Parar {
  Respondedor<std::expected<Gravacao, std::string>> resposta;
};
using ComandoAudio = std::variant<Iniciar, Parar>;

// The audio thread's lines reach standard error only.
void linha_de_erro(std::string_view linha) { lib::escrever_no_erro(linha); }

struct CapturaAberta {
  std::shared_ptr<Captura> captura;
  std::unique_ptr<plataforma::FluxoDeEntrada> fluxo;
};

std::unique_ptr<plataforma::Dispositivo> escolher_dispositivo(plataforma::Captador& captador,
                                                              std::string_view nome) {
  if (nome.empty()) return captador.dispositivo_padrao();
  if (auto lista = captador.dispositivos()) {
    for (auto& d : *lista)
      if (const auto n = d->nome(); n && *n == nome) return std::move(d);
  }
  linha_de_erro(fmt::format("[audio] microfone '{}' nao encontrado, usando o padrao", nome));
  return captador.dispositivo_padrao();
}

std::expected<CapturaAberta, std::string> abrir_microfone(plataforma::Captador& captador,
                                                          std::shared_ptr<std::atomic<float>> nivel,
                                                          std::string_view nome, std::vector<float>& reserva) {
  using F = plataforma::FormatoDeAmostra;
  const auto dispositivo = escolher_dispositivo(captador, nome);
  if (!dispositivo) return std::unexpected("nenhum microfone encontrado");
  const auto config = dispositivo->configuracao_padrao();
  if (!config) return std::unexpected(config.error());
  auto captura = std::make_shared<Captura>(config->taxa);
  if (reserva.capacity() > captura->amostras.capacity()) {
    reserva.clear();
    captura->amostras.swap(reserva);
  }
  if (config->formato != F::I16 && config->formato != F::U16 && config->formato != F::F32)
    return std::unexpected(fmt::format("formato de audio nao suportado: {}", nome_do_formato(config->formato)));

  const std::uint16_t canais = config->canais;
  auto ao_receber = [captura, nivel, canais](const plataforma::BlocoDeAmostras& bloco) {
    receber_amostras(*captura, *nivel, canais, bloco);
  };
  auto ao_falhar = [](std::string_view erro) { linha_de_erro(fmt::format("[audio] erro no stream: {}", erro)); };
  auto fluxo = captador.abrir_fluxo(*dispositivo, *config, std::move(ao_receber), std::move(ao_falhar));
  if (!fluxo) return std::unexpected(fluxo.error());
  if (auto iniciado = (*fluxo)->iniciar(); !iniciado) return std::unexpected(iniciado.error());
  return CapturaAberta{std::move(captura), std::move(*fluxo)};
}

}  // namespace

std::expected<Gravacao, std::string> processar_gravacao(const std::vector<float>& amostras, std::uint32_t taxa) {
  std::vector<float> oficina;
  return processar_gravacao(amostras, taxa, oficina);
}

std::expected<Gravacao, std::string> processar_gravacao(const std::vector<float>& amostras, std::uint32_t taxa,
                                                        std::vector<float>& oficina) {
  Gravacao g;
  g.segundos = taxa == 0 ? 0.0f : static_cast<float>(amostras.size()) / static_cast<float>(taxa);
  reamostrar_16k_em(amostras, taxa, oficina);
  const std::vector<float>& reamostradas = oficina;
  g.silencio = e_silencio(reamostradas);
  auto wav = escrever_wav(cortar_silencio(reamostradas));
  if (!wav) return std::unexpected(wav.error());
  g.wav = std::move(*wav);
  return g;
}

struct CanalAudio::Interno {
  std::shared_ptr<std::atomic<float>> nivel = std::make_shared<std::atomic<float>>(0.0f);
  std::mutex trava_de_envio;
  std::shared_ptr<base::Canal<ComandoAudio>> comandos = std::make_shared<base::Canal<ComandoAudio>>();
  std::jthread linha;

  // The loop ends when its command channel closes; the thread then joins.
  ~Interno() { comandos->fechar(); }
};

float CanalAudio::nivel() const { return interno_->nivel->load(std::memory_order_relaxed); }

namespace {

void laco_audio(std::shared_ptr<base::Canal<ComandoAudio>> comandos, std::shared_ptr<std::atomic<float>> nivel,
                std::shared_ptr<plataforma::Captador> captador) {
  std::optional<CapturaAberta> aberta;
  // Kept between recordings: the capture buffer's room and the resampling workspace.
  std::vector<float> reserva;
  std::vector<float> oficina;
  while (auto comando = comandos->receber()) {
    try {
      if (auto* iniciar = std::get_if<Iniciar>(&*comando)) {
        if (aberta) {
          iniciar->resposta.responder({});
          continue;
        }
        auto nova = abrir_microfone(*captador, nivel, iniciar->microfone, reserva);
        if (!nova) {
          iniciar->resposta.responder(std::unexpected(nova.error()));
          continue;
        }
        aberta = std::move(*nova);
        iniciar->resposta.responder({});
      } else {
        auto& parar = std::get<Parar>(*comando);
        if (!aberta) {
          parar.resposta.responder(std::unexpected("nao estava gravando"));
          continue;
        }
        CapturaAberta fechando = std::move(*aberta);
        aberta.reset();
        fechando.fluxo.reset();  // no callback runs after this
        nivel->store(0.0f, std::memory_order_relaxed);
        std::lock_guard trava(fechando.captura->trava);
        parar.resposta.responder(processar_gravacao(fechando.captura->amostras, fechando.captura->taxa, oficina));
        reserva.swap(fechando.captura->amostras);
      }
    } catch (const std::exception& e) {
      // Out of memory in the chain, most likely; the command's reply channel closes unanswered.
      linha_de_erro(fmt::format("[audio] falha na thread de audio: {}", e.what()));
    }
  }
  // Every sender is gone (or the thread is being taken down): close the microphone and end.
  aberta.reset();
  comandos->fechar();
}

template <class T, class Comando>
std::expected<T, std::string> pedir(const CanalAudio& canal, Comando comando,
                                    std::shared_ptr<base::Canal<std::expected<T, std::string>>> resposta) {
  auto& in = canal.interno();
  bool enviado;
  {
    std::lock_guard trava(in.trava_de_envio);
    enviado = in.comandos->enviar(std::move(comando));
  }
  if (!enviado) return std::unexpected("thread de audio morreu");
  auto r = resposta->receber();
  if (!r) return std::unexpected("thread de audio nao respondeu");
  return std::move(*r);
}

}  // namespace

CanalAudio iniciar_audio(std::shared_ptr<plataforma::Captador> captador) {
  auto in = std::make_shared<CanalAudio::Interno>();
  in->linha = std::jthread([comandos = in->comandos, nivel = in->nivel, captador = std::move(captador)]() mutable {
    base::nomear_esta_linha("vozelo-audio");
    laco_audio(std::move(comandos), std::move(nivel), std::move(captador));
  });
  return CanalAudio(std::move(in));
}

std::expected<void, std::string> iniciar_gravacao(const CanalAudio& canal, std::string_view microfone) {
  auto resposta = std::make_shared<base::Canal<std::expected<void, std::string>>>();
  return pedir<void>(canal, ComandoAudio(Iniciar{std::string(microfone), Respondedor(resposta)}), resposta);
}

std::expected<Gravacao, std::string> parar_gravacao(const CanalAudio& canal) {
  auto resposta = std::make_shared<base::Canal<std::expected<Gravacao, std::string>>>();
  return pedir<Gravacao>(canal, ComandoAudio(Parar{Respondedor(resposta)}), resposta);
}

std::vector<std::string> nomes_dos_microfones(plataforma::Captador& captador) {
  std::vector<std::string> nomes;
  auto lista = captador.dispositivos();
  if (!lista) return nomes;
  for (const auto& d : *lista)
    if (auto n = d->nome()) nomes.push_back(std::move(*n));
  return nomes;
}

}  // namespace vozelo::audio
