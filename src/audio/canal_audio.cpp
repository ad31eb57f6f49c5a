#include "audio/canal_audio.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>
#include <span>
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
  (*fluxo)->ao_mudar_microfone([captura](plataforma::MudancaDoMicrofone m) {
    std::lock_guard trava(captura->trava);
    if (!captura->mudanca) captura->mudanca = m;
  });
  if (auto iniciado = (*fluxo)->iniciar(); !iniciado) return std::unexpected(iniciado.error());
  return CapturaAberta{std::move(captura), std::move(*fluxo)};
}

}  // namespace

std::string texto_da_mudanca(plataforma::MudancaDoMicrofone mudanca) {
  switch (mudanca) {
    case plataforma::MudancaDoMicrofone::trocado: return "o microfone mudou no meio do ditado";
    case plataforma::MudancaDoMicrofone::suspenso: return "o microfone parou no meio do ditado";
    case plataforma::MudancaDoMicrofone::perdido: return "o microfone saiu no meio do ditado";
  }
  return "o microfone mudou no meio do ditado";
}

std::expected<Gravacao, std::string> processar_gravacao(const std::vector<float>& amostras, std::uint32_t taxa) {
  Gravacao g;
  g.segundos = taxa == 0 ? 0.0f : static_cast<float>(amostras.size()) / static_cast<float>(taxa);
  const std::vector<float> reamostradas = reamostrar_16k(amostras, taxa);
  g.silencio = e_silencio(reamostradas);
  auto wav = escrever_wav(cortar_silencio(reamostradas));
  if (!wav) return std::unexpected(wav.error());
  g.wav = std::move(*wav);
  return g;
}

bool OficinaDaParada::adiantar(std::size_t quadros, std::uint32_t taxa) {
  // Samples at 16 kHz, rounded up, without overflowing for any count.
  const std::size_t em_16k =
      taxa == 0 ? 0 : quadros / taxa * kTaxaDeEnvio + ((quadros % taxa) * kTaxaDeEnvio + taxa - 1) / taxa;
  const std::size_t amostras = em_16k + kFolgaEmSegundos * kTaxaDeEnvio;
  const std::size_t quadros_de_corte = amostras / kQuadroDeCorte + 1;
  if (niveis_.capacity() < quadros_de_corte) {
    niveis_.clear();
    niveis_.reserve(2 * quadros_de_corte);
    niveis_.resize(niveis_.capacity());  // touched now; the cut writes every level it uses
    niveis_.clear();
  }
  const std::size_t necessario = kCabecalhoWav + 2 * amostras;
  if (wav_.capacity() < necessario) {
    std::string maior;
    maior.reserve(2 * necessario);
    wav_ = std::move(maior);
  }
  if (wav_.size() < necessario) wav_.resize(std::min(necessario, wav_.size() + kPasso));
  return wav_.size() >= necessario;
}

namespace {

// Lets go of a buffer bigger than the workspace keeps; true when it did.
template <class Buffer>
bool soltar_se_grande(Buffer& b) {
  if (b.capacity() * sizeof(typename Buffer::value_type) <= OficinaDaParada::kMaiorGuardado) return false;
  Buffer().swap(b);
  return true;
}

}  // namespace

bool OficinaDaParada::aliviar() {
  const bool wav = soltar_se_grande(wav_);
  const bool niveis = soltar_se_grande(niveis_);
  return soltar_se_grande(reamostradas_) || wav || niveis;
}

std::size_t OficinaDaParada::guardado() const {
  return wav_.capacity() + niveis_.capacity() * sizeof(double) + reamostradas_.capacity() * sizeof(float);
}

std::expected<Gravacao, std::string> processar_gravacao_no_lugar(std::vector<float>& amostras, std::uint32_t taxa,
                                                                 OficinaDaParada& oficina) {
  Gravacao g;
  g.segundos = taxa == 0 ? 0.0f : static_cast<float>(amostras.size()) / static_cast<float>(taxa);
  std::span<const float> reamostradas;
  if (taxa >= kTaxaDeEnvio) {
    reamostrar_16k_no_lugar(amostras, taxa);
    reamostradas = amostras;
  } else {
    reamostrar_16k_em(amostras, taxa, oficina.reamostradas_);
    reamostradas = oficina.reamostradas_;
  }
  g.silencio = e_silencio(reamostradas);
  auto wav = escrever_wav_em(cortar_silencio(reamostradas, oficina.niveis_), oficina.wav_);
  if (!wav) return std::unexpected(wav.error());
  g.wav = std::move(oficina.wav_);
  oficina.wav_ = std::string();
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

// While a recording runs, how often the thread wakes to keep the stop's workspace ahead of it.
constexpr auto kIntervaloDeAdiantar = std::chrono::milliseconds(250);

// One step of readying the workspace for the recording so far; true once it is ready.
bool adiantar(OficinaDaParada& oficina, const CapturaAberta& aberta) {
  std::size_t quadros;
  {
    std::lock_guard trava(aberta.captura->trava);
    quadros = aberta.captura->amostras.size();
  }
  return oficina.adiantar(quadros, aberta.captura->taxa);
}

void laco_audio(std::shared_ptr<base::Canal<ComandoAudio>> comandos, std::shared_ptr<std::atomic<float>> nivel,
                std::shared_ptr<plataforma::Captador> captador) {
  // The open capture; none while `captura` is null. A plain value, not an optional: GCC's optimiser warns of
  // the optional's payload on the loop's paths.
  CapturaAberta aberta;
  // Kept between recordings: the capture buffer's room and the stop chain's workspace.
  std::vector<float> reserva;
  OficinaDaParada oficina;
  bool pronta = false;
  while (true) {
    // While recording: a step of readying at each wake, back to back (a command still comes first) until
    // the workspace is ready, then every interval.
    std::optional<ComandoAudio> comando =
        aberta.captura ? comandos->receber_ate(std::chrono::steady_clock::now() +
                                       (pronta ? kIntervaloDeAdiantar : std::chrono::milliseconds(0)))
               : comandos->receber();
    if (!comando && (!aberta.captura || !comandos->aberto())) break;
    try {
      if (!comando) {
        pronta = adiantar(oficina, aberta);
      } else if (auto* iniciar = std::get_if<Iniciar>(&*comando)) {
        if (aberta.captura) {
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
        pronta = adiantar(oficina, aberta);
      } else {
        auto& parar = std::get<Parar>(*comando);
        if (!aberta.captura) {
          parar.resposta.responder(std::unexpected("nao estava gravando"));
          continue;
        }
        CapturaAberta fechando = std::exchange(aberta, CapturaAberta{});
        fechando.fluxo.reset();  // no callback runs after this
        nivel->store(0.0f, std::memory_order_relaxed);
        std::lock_guard trava(fechando.captura->trava);
        auto gravacao = processar_gravacao_no_lugar(fechando.captura->amostras, fechando.captura->taxa, oficina);
        if (gravacao && fechando.captura->mudanca) gravacao->aviso = texto_da_mudanca(*fechando.captura->mudanca);
        reserva.swap(fechando.captura->amostras);
        // A long recording's room is not kept for the next one (it goes before the reply, so the caller
        // that hands the memory back finds it already free).
        const bool soltou_a_reserva = soltar_se_grande(reserva);
        const bool soltou_a_oficina = oficina.aliviar();
        if (gravacao) gravacao->soltou_memoria = soltou_a_reserva || soltou_a_oficina;
        parar.resposta.responder(std::move(gravacao));
      }
    } catch (const std::exception& e) {
      // Out of memory in the chain, most likely; the command's reply channel closes unanswered. A failed
      // step of readying waits for the next interval.
      linha_de_erro(fmt::format("[audio] falha na thread de audio: {}", e.what()));
      pronta = true;
    }
  }
  // Every sender is gone (or the thread is being taken down): close the microphone and end.
  aberta = CapturaAberta{};
  comandos->fechar();
}

template <class T, class Comando>
std::expected<T, std::string> pedir(const CanalAudio& canal, Comando comando,
                                    std::shared_ptr<base::Canal<std::expected<T, std::string>>> resposta,
                                    std::optional<std::chrono::milliseconds> limite = std::nullopt) {
  auto& in = canal.interno();
  bool enviado;
  {
    std::lock_guard trava(in.trava_de_envio);
    enviado = in.comandos->enviar(std::move(comando));
  }
  if (!enviado) return std::unexpected("thread de audio morreu");
  auto r = limite ? resposta->receber_ate(std::chrono::steady_clock::now() + *limite) : resposta->receber();
  if (!r && limite && resposta->aberto()) return std::unexpected(std::string(kAudioPreso));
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

std::expected<Gravacao, std::string> parar_gravacao(const CanalAudio& canal,
                                                    std::optional<std::chrono::milliseconds> limite) {
  auto resposta = std::make_shared<base::Canal<std::expected<Gravacao, std::string>>>();
  return pedir<Gravacao>(canal, ComandoAudio(Parar{Respondedor(resposta)}), resposta, limite);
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
