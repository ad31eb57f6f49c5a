/*
 * Lists microphones and records from them through one PulseAudio context on its own loop thread. A
 * query locks the loop, makes sure the context is connected, sends its request and sleeps until a
 * callback signals the loop. A FluxoPulse is built by criar, connected by iniciar, and then fed on
 * the loop thread: ao_ler takes the server's blocks and entregar hands them on as floats. The
 * loop's lock guards the context, the stream and the fields that callbacks share with callers.
 */
#include "plataforma/linux/captura_pulse.hpp"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <cstdint>
#include <cstring>
#include <exception>

#include "plataforma/linux/porta_c.hpp"

namespace vozelo::plataforma::linux {
namespace {

constexpr pa_usec_t kFragmento = 20 * PA_USEC_PER_MSEC;
// How long a closing stream waits at most for what the server still holds, beyond its reported latency.
constexpr pa_usec_t kFolgaDoFim = 500 * PA_USEC_PER_MSEC;

// Holds the loop's lock for a scope. libpulse forbids taking it on the loop's own thread, where
// callbacks already run with it held, so nothing called from a callback may build one.
class Trava {
 public:
  explicit Trava(pa_threaded_mainloop* laco) : laco_(laco) { pa_threaded_mainloop_lock(laco_); }
  ~Trava() { pa_threaded_mainloop_unlock(laco_); }
  Trava(const Trava&) = delete;
  Trava& operator=(const Trava&) = delete;

 private:
  pa_threaded_mainloop* laco_;
};

struct DispositivoPulse final : Dispositivo {
  std::string fonte;  // the server's name of the source
  std::optional<std::string> descricao;
  std::uint16_t canais = 0;
  std::uint32_t taxa = 0;

  std::optional<std::string> nome() const override { return descricao; }
  std::expected<ConfiguracaoDeEntrada, std::string> configuracao_padrao() const override {
    if (canais == 0 || taxa == 0) return std::unexpected("o dispositivo não informou seu formato");
    return ConfiguracaoDeEntrada{canais, taxa, FormatoDeAmostra::F32};
  }
};

// Copies everything out of i, because libpulse keeps the structure and its strings valid only
// during the callback.
std::unique_ptr<DispositivoPulse> de_info(const pa_source_info& i) {
  auto d = std::make_unique<DispositivoPulse>();
  d->fonte = i.name ? i.name : "";
  if (i.description) d->descricao = i.description;
  d->canais = i.sample_spec.channels;
  d->taxa = i.sample_spec.rate;
  return d;
}

}  // namespace

// Owned jointly by the captador and its streams, so an open stream keeps the loop and context
// alive after the captador is gone.
struct CaptadorPulse::Nucleo {
  pa_threaded_mainloop* laco = nullptr;
  pa_context* contexto = nullptr;

  // A loop that can't be created or started leaves laco null; the public calls test for that
  // before they lock, since a null loop can't be locked.
  Nucleo() {
    laco = pa_threaded_mainloop_new();
    if (laco) {
      pa_threaded_mainloop_set_name(laco, "vozelo-pulse");
      if (pa_threaded_mainloop_start(laco) < 0) {
        pa_threaded_mainloop_free(laco);
        laco = nullptr;
      }
    }
  }
  ~Nucleo() {
    if (!laco) return;
    {
      // The context is dropped under the lock, but the lock is released before the stop: stopping
      // joins the loop thread, which needs the lock to finish.
      Trava t(laco);
      soltar_contexto();
    }
    pa_threaded_mainloop_stop(laco);
    pa_threaded_mainloop_free(laco);
  }

  void soltar_contexto() {
    if (!contexto) return;
    pa_context_set_state_callback(contexto, nullptr, nullptr);
    pa_context_disconnect(contexto);
    pa_context_unref(contexto);
    contexto = nullptr;
  }

  std::string erro() const {
    return contexto ? pa_strerror(pa_context_errno(contexto)) : "sem conexão com o servidor de áudio";
  }

  // With the lock held: a connected context, connecting (again) when needed.
  std::expected<void, std::string> conectar() {
    if (!laco) return std::unexpected("não consegui iniciar o laço do servidor de áudio");
    if (contexto && pa_context_get_state(contexto) == PA_CONTEXT_READY) return {};
    soltar_contexto();
    contexto = pa_context_new(pa_threaded_mainloop_get_api(laco), "Vozelo");
    if (!contexto) return std::unexpected("não consegui falar com o servidor de áudio");
    pa_context_set_state_callback(
        contexto, [](pa_context*, void* u) { pa_threaded_mainloop_signal(static_cast<Nucleo*>(u)->laco, 0); }, this);
    if (pa_context_connect(contexto, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      // The text is taken before the context goes, since the error code lives in it.
      auto texto = erro();
      soltar_contexto();
      return std::unexpected(texto);
    }
    // The wait gives up the lock while asleep, which lets the loop thread work. A signal wakes it
    // whatever the reason, so the state is read again each round.
    while (true) {
      const auto estado = pa_context_get_state(contexto);
      if (estado == PA_CONTEXT_READY) return {};
      if (!PA_CONTEXT_IS_GOOD(estado)) {
        auto texto = erro();
        soltar_contexto();
        return std::unexpected(texto);
      }
      pa_threaded_mainloop_wait(laco);
    }
  }

  // With the lock held: waits for an operation to end (done, or cancelled by a lost connection).
  void esperar(pa_operation* op) {
    // A request that couldn't be sent gives a null operation; the caller notices by its result
    // still being unfilled.
    if (!op) return;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(laco);
    pa_operation_unref(op);
  }
};

namespace {

// Lives on the caller's stack while the callback fills it, so the caller must not return before
// esperar has seen the operation end.
struct Listagem {
  pa_threaded_mainloop* laco;
  std::vector<std::unique_ptr<Dispositivo>> lista;
  bool falhou = false;
  bool pronto = false;
};

struct Padrao {
  pa_threaded_mainloop* laco;
  std::string nome_da_fonte;
  std::unique_ptr<DispositivoPulse> dispositivo;
};

// One recording stream. criar must succeed before iniciar. The callbacks hold `this`, so the
// object must stay in place while they are set, and destroying it takes the lock, so that can't be
// done from one of them.
class FluxoPulse final : public FluxoDeEntrada {
 public:
  FluxoPulse(std::shared_ptr<CaptadorPulse::Nucleo> nucleo, std::string fonte, const ConfiguracaoDeEntrada& c,
             AoReceberAmostras ao_receber, AoFalharFluxo ao_falhar)
      : nucleo_(std::move(nucleo)), fonte_(std::move(fonte)), ao_receber_(std::move(ao_receber)),
        ao_falhar_(std::move(ao_falhar)) {
    formato_de_amostra_ = {PA_SAMPLE_FLOAT32NE, c.taxa, static_cast<std::uint8_t>(c.canais)};
    // Room for a second of samples, used only if the server ever hands a block at an odd address.
    reserva_.reserve(static_cast<std::size_t>(c.taxa) * c.canais);
  }

  ~FluxoPulse() override {
    if (!fluxo_) return;
    Trava t(nucleo_->laco);
    // The read callback is still set during the drain, so ao_receber can run on the loop thread
    // until it ends. Only then are the callbacks cleared and the stream disconnected, so that no
    // event reaches a half-destroyed object. nucleo_ is released after t has unlocked, as Nucleo's
    // destructor may then run and lock again.
    if (pa_stream_get_state(fluxo_) == PA_STREAM_READY) drenar();
    pa_stream_set_read_callback(fluxo_, nullptr, nullptr);
    pa_stream_set_state_callback(fluxo_, nullptr, nullptr);
    pa_stream_set_overflow_callback(fluxo_, nullptr, nullptr);
    pa_stream_set_moved_callback(fluxo_, nullptr, nullptr);
    pa_stream_set_suspended_callback(fluxo_, nullptr, nullptr);
    pa_stream_disconnect(fluxo_);
    pa_stream_unref(fluxo_);
  }

  // With the lock held: the stream, not connected yet.
  std::expected<void, std::string> criar() {
    if (!pa_sample_spec_valid(&formato_de_amostra_)) return std::unexpected("formato de captura inválido");
    pa_channel_map mapa;
    // The extended form also gives a map to counts without a standard layout, by filling up with
    // auxiliary channels.
    if (!pa_channel_map_init_extend(&mapa, formato_de_amostra_.channels, PA_CHANNEL_MAP_DEFAULT))
      return std::unexpected("número de canais sem mapa");
    fluxo_ = pa_stream_new(nucleo_->contexto, "Vozelo", &formato_de_amostra_, &mapa);
    if (!fluxo_) return std::unexpected(nucleo_->erro());
    return {};
  }

  void ao_mudar_microfone(AoMudarMicrofone ao_mudar) override {
    Trava t(nucleo_->laco);
    ao_mudar_ = std::move(ao_mudar);
  }

  std::expected<void, std::string> iniciar() override {
    Trava t(nucleo_->laco);
    if (iniciado_) return {};
    pa_stream_set_state_callback(fluxo_, &FluxoPulse::ao_mudar_estado, this);
    pa_stream_set_read_callback(fluxo_, &FluxoPulse::ao_ler, this);
    pa_stream_set_overflow_callback(fluxo_, &FluxoPulse::ao_estourar, this);
    pa_stream_set_moved_callback(fluxo_, &FluxoPulse::ao_mover, this);
    pa_stream_set_suspended_callback(fluxo_, &FluxoPulse::ao_suspender, this);
    pa_buffer_attr atributos;
    std::memset(&atributos, 0xFF, sizeof atributos);  // (uint32_t)-1: the server's choice
    // At 48000 Hz mono, 20 ms is 960 floats, so fragsize is 3840 bytes; in stereo 7680.
    atributos.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmento, &formato_de_amostra_));
    const auto bandeiras = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                          PA_STREAM_INTERPOLATE_TIMING);
    if (pa_stream_connect_record(fluxo_, fonte_.c_str(), &atributos, bandeiras) < 0)
      return std::unexpected(nucleo_->erro());
    // iniciado_ is still false here, so a refused connection comes back as the return value and
    // ao_mudar_estado reports neither a loss nor a failure.
    while (true) {
      const auto estado = pa_stream_get_state(fluxo_);
      if (estado == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(estado)) return std::unexpected(nucleo_->erro());
      pa_threaded_mainloop_wait(nucleo_->laco);
    }
    iniciado_ = true;
    return {};
  }

 private:
  // With the lock held: keeps reading until the bytes the server reported as captured but not yet
  // delivered have arrived, or the time runs out.
  void drenar() {
    pa_operation_unref_seguro(pa_stream_update_timing_info(fluxo_, &FluxoPulse::ao_terminar_operacao, this));
    pa_usec_t atraso = 0;
    int negativo = 0;
    if (pa_stream_get_latency(fluxo_, &atraso, &negativo) < 0 || negativo) return;
    // Example: 384000 bytes read and 30 ms of latency at 48000 Hz mono give 384000 + 5760 =
    // 389760; the deadline is then 530 ms from now.
    alvo_ = lidos_ + pa_usec_to_bytes(atraso, &formato_de_amostra_);
    prazo_esgotado_ = false;
    pa_time_event* prazo = pa_context_rttime_new(nucleo_->contexto, pa_rtclock_now() + atraso + kFolgaDoFim,
                                                 &FluxoPulse::ao_esgotar_prazo, this);
    if (!prazo) return;  // without a deadline a source that went quiet would hold the stop forever
    // ao_ler raises lidos_ and ao_esgotar_prazo sets prazo_esgotado_; both signal the loop, as
    // does a state change, so each way out wakes this wait.
    while (lidos_ < alvo_ && !prazo_esgotado_ && pa_stream_get_state(fluxo_) == PA_STREAM_READY)
      pa_threaded_mainloop_wait(nucleo_->laco);
    pa_threaded_mainloop_get_api(nucleo_->laco)->time_free(prazo);
  }

  void pa_operation_unref_seguro(pa_operation* op) {
    // The request was sent before this reset, but its callback can't have run yet, as the lock has
    // been held since. The operation's state is tested too, because a cancelled one never calls
    // back.
    timing_pronto_ = false;
    if (!op) return;
    while (!timing_pronto_ && pa_operation_get_state(op) == PA_OPERATION_RUNNING)
      pa_threaded_mainloop_wait(nucleo_->laco);
    pa_operation_unref(op);
  }

  static void ao_terminar_operacao(pa_stream*, int, void* u) {
    auto* f = static_cast<FluxoPulse*>(u);
    f->timing_pronto_ = true;
    pa_threaded_mainloop_signal(f->nucleo_->laco, 0);
  }

  static void ao_esgotar_prazo(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* u) {
    auto* f = static_cast<FluxoPulse*>(u);
    f->prazo_esgotado_ = true;
    pa_threaded_mainloop_signal(f->nucleo_->laco, 0);
  }

  static void ao_mudar_estado(pa_stream* s, void* u) {
    auto* f = static_cast<FluxoPulse*>(u);
    pela_porta("captura", [&] {
      // A failed stream reports twice, first perdido and then the error text; a terminated one
      // reports only perdido.
      const auto estado = pa_stream_get_state(s);
      if (f->iniciado_ && !PA_STREAM_IS_GOOD(estado)) f->mudar(MudancaDoMicrofone::perdido);
      if (estado == PA_STREAM_FAILED && f->iniciado_) f->falhar(f->nucleo_->erro());
    });
    pa_threaded_mainloop_signal(f->nucleo_->laco, 0);
  }

  // The server moves a stream when its source goes away (or the user moves it); either way the words from
  // then on come from another microphone.
  static void ao_mover(pa_stream*, void* u) {
    pela_porta("captura", [u] { static_cast<FluxoPulse*>(u)->mudar(MudancaDoMicrofone::trocado); });
  }

  static void ao_suspender(pa_stream* s, void* u) {
    pela_porta("captura", [s, u] {
      // The server calls this on resume too; only the suspension is passed on. A negative answer
      // is an error code, hence the test against 1.
      if (pa_stream_is_suspended(s) == 1) static_cast<FluxoPulse*>(u)->mudar(MudancaDoMicrofone::suspenso);
    });
  }

  void mudar(MudancaDoMicrofone m) noexcept {
    try {
      if (ao_mudar_) ao_mudar_(m);
    } catch (...) {
    }
  }

  static void ao_estourar(pa_stream*, void* u) {
    pela_porta("captura", [u] { static_cast<FluxoPulse*>(u)->falhar("o buffer de captura transbordou"); });
  }

  static void ao_ler(pa_stream* s, size_t, void* u) {
    auto* f = static_cast<FluxoPulse*>(u);
    pela_porta("captura", [&] {
      const void* dados = nullptr;
      size_t n = 0;
      // Each peek must be matched by a drop before the next one; entregar lets no exception
      // escape, so the drop is reached.
      while (pa_stream_readable_size(s) > 0) {
        // Zero bytes means an empty buffer, which must not be dropped.
        if (pa_stream_peek(s, &dados, &n) < 0 || n == 0) break;
        // Null data with a size is a hole in the recording: not delivered, but dropped and
        // counted, so drenar can still reach its target.
        if (dados) f->entregar(dados, n);
        f->lidos_ += n;
        pa_stream_drop(s);
      }
    });
    pa_threaded_mainloop_signal(f->nucleo_->laco, 0);
  }

  void entregar(const void* dados, size_t n) {
    // Counts floats over all channels, interleaved: 3840 bytes are 960 floats, or 480 stereo
    // frames. The block points into libpulse's memory or reserva_, so it is good only until
    // ao_receber_ returns.
    const size_t quantas = n / sizeof(float);
    try {
      if (reinterpret_cast<std::uintptr_t>(dados) % alignof(float) == 0) {
        ao_receber_(BlocoDeAmostras(std::span<const float>(static_cast<const float*>(dados), quantas)));
      } else {
        reserva_.resize(quantas);
        std::memcpy(reserva_.data(), dados, quantas * sizeof(float));
        ao_receber_(BlocoDeAmostras(std::span<const float>(reserva_)));
      }
    } catch (const std::exception& e) {
      falhar(e.what());
    } catch (...) {
      falhar("falha desconhecida ao receber amostras");
    }
  }

  void falhar(std::string_view texto) noexcept {
    try {
      if (ao_falhar_) ao_falhar_(texto);
    } catch (...) {
    }
  }

  std::shared_ptr<CaptadorPulse::Nucleo> nucleo_;
  std::string fonte_;
  AoReceberAmostras ao_receber_;
  AoFalharFluxo ao_falhar_;
  AoMudarMicrofone ao_mudar_;
  pa_sample_spec formato_de_amostra_{};
  pa_stream* fluxo_ = nullptr;
  std::vector<float> reserva_;
  bool iniciado_ = false;
  bool timing_pronto_ = false;
  bool prazo_esgotado_ = false;
  std::uint64_t lidos_ = 0;
  std::uint64_t alvo_ = 0;
};

}  // namespace

CaptadorPulse::CaptadorPulse() : nucleo_(std::make_shared<Nucleo>()) {}
CaptadorPulse::~CaptadorPulse() = default;

std::expected<std::vector<std::unique_ptr<Dispositivo>>, std::string> CaptadorPulse::dispositivos() {
  if (!nucleo_->laco) return std::unexpected("não consegui iniciar o laço do servidor de áudio");
  Trava t(nucleo_->laco);
  if (auto c = nucleo_->conectar(); !c) return std::unexpected(c.error());
  Listagem l{nucleo_->laco, {}, false, false};
  nucleo_->esperar(pa_context_get_source_info_list(
      nucleo_->contexto,
      [](pa_context*, const pa_source_info* i, int fim, void* u) {
        // fim is 0 for an entry, positive at the end of the list and negative on an error, which
        // also ends it. A valid monitor_of_sink marks an output's monitor.
        auto& dados = *static_cast<Listagem*>(u);
        if (fim < 0) dados.falhou = true;
        if (fim != 0) {
          dados.pronto = true;
        } else if (i && i->monitor_of_sink == PA_INVALID_INDEX) {
          pela_porta("captura", [&] { dados.lista.push_back(de_info(*i)); });
        }
        pa_threaded_mainloop_signal(dados.laco, 0);
      },
      &l));
  // pronto is false when the request could not be sent or was cancelled midway, so a cut list is
  // not passed off as whole.
  if (l.falhou || !l.pronto) return std::unexpected(nucleo_->erro());
  return std::move(l.lista);
}

std::unique_ptr<Dispositivo> CaptadorPulse::dispositivo_padrao() {
  if (!nucleo_->laco) return nullptr;
  Trava t(nucleo_->laco);
  if (!nucleo_->conectar()) return nullptr;
  Padrao p{nucleo_->laco, {}, nullptr};
  // The server info carries only the default source's name; a second request turns it into a
  // device. A failure at either step ends in nullptr.
  nucleo_->esperar(pa_context_get_server_info(
      nucleo_->contexto,
      [](pa_context*, const pa_server_info* i, void* u) {
        auto& dados = *static_cast<Padrao*>(u);
        if (i && i->default_source_name)
          pela_porta("captura", [&] { dados.nome_da_fonte = i->default_source_name; });
        pa_threaded_mainloop_signal(dados.laco, 0);
      },
      &p));
  if (p.nome_da_fonte.empty()) return nullptr;
  nucleo_->esperar(pa_context_get_source_info_by_name(
      nucleo_->contexto, p.nome_da_fonte.c_str(),
      [](pa_context*, const pa_source_info* i, int fim, void* u) {
        auto& dados = *static_cast<Padrao*>(u);
        if (fim == 0 && i && !dados.dispositivo) pela_porta("captura", [&] { dados.dispositivo = de_info(*i); });
        pa_threaded_mainloop_signal(dados.laco, 0);
      },
      &p));
  return std::move(p.dispositivo);
}

std::expected<std::unique_ptr<FluxoDeEntrada>, std::string> CaptadorPulse::abrir_fluxo(
    const Dispositivo& dispositivo, const ConfiguracaoDeEntrada& configuracao, AoReceberAmostras ao_receber,
    AoFalharFluxo ao_falhar) {
  const auto* d = dynamic_cast<const DispositivoPulse*>(&dispositivo);
  if (!d) return std::unexpected("dispositivo de outro sistema de áudio");
  if (configuracao.formato != FormatoDeAmostra::F32)
    return std::unexpected("o servidor de áudio entrega só amostras F32");
  if (!nucleo_->laco) return std::unexpected("não consegui iniciar o laço do servidor de áudio");
  Trava t(nucleo_->laco);
  if (auto c = nucleo_->conectar(); !c) return std::unexpected(c.error());
  auto fluxo = std::make_unique<FluxoPulse>(nucleo_, d->fonte, configuracao, std::move(ao_receber),
                                            std::move(ao_falhar));
  // When criar fails, fluxo_ is null, so the object dies here without taking the lock again.
  if (auto criado = fluxo->criar(); !criado) return std::unexpected(criado.error());
  return fluxo;
}

}  // namespace vozelo::plataforma::linux
