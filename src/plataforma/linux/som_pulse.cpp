// Cue playback on libpulse's threaded main loop. Everything below that touches Pulse objects runs either in
// a Pulse callback (on the loop's thread) or under the loop's lock; callbacks catch everything, since no
// exception may cross into C.
#include "plataforma/linux/som_pulse.hpp"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <optional>
#include <vector>

#include "plataforma/linux/porta_c.hpp"

namespace vozelo::plataforma {

using linux::pela_porta;

namespace {

// Uncompressed samples with their format; ler_wav leaves only whole frames in it, and at least
// one.
struct Som {
  pa_sample_spec formato{};
  std::vector<std::uint8_t> amostras;
};

// Assembles the value byte by byte, so alignment and host byte order do not matter: 10 27 00 00 in
// hex gives 0x2710, or 10000.
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The "fmt " and "data" chunks of a RIFF/WAVE file; chunks it does not know are skipped.
std::optional<Som> ler_wav(std::span<const std::uint8_t> wav) {
  // The size field at offset 4 is not consulted; the span's own length bounds the parsing.
  if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  std::optional<pa_sample_spec> formato;
  std::span<const std::uint8_t> dados;
  bool achou_dados = false;
  std::size_t pos = 12;
  while (pos + 8 <= wav.size()) {
    const std::uint8_t* cab = wav.data() + pos;
    const std::size_t tamanho = le32(cab + 4);
    const std::size_t inicio = pos + 8;
    // A chunk may declare more than the file holds: with 956 bytes left and 4000 declared, 956 are
    // used.
    const std::size_t cabe = std::min(tamanho, wav.size() - inicio);
    if (std::memcmp(cab, "fmt ", 4) == 0 && cabe >= 16) {
      const std::uint8_t* f = wav.data() + inicio;
      const unsigned tipo = le16(f), canais = le16(f + 2), bits = le16(f + 14);
      const std::uint32_t taxa = le32(f + 4);
      // Only plain PCM (type 1) in 8 or 16 bits passes; one unsupported format chunk rejects the
      // whole file.
      if (tipo != 1 || (bits != 16 && bits != 8) || canais < 1 || canais > PA_CHANNELS_MAX || taxa < 1 ||
          taxa > PA_RATE_MAX)
        return std::nullopt;
      formato = pa_sample_spec{bits == 16 ? PA_SAMPLE_S16LE : PA_SAMPLE_U8, taxa, static_cast<std::uint8_t>(canais)};
    } else if (std::memcmp(cab, "data", 4) == 0) {
      dados = wav.subspan(inicio, cabe);
      achou_dados = true;
    }
    // Stops before pos could move past the end, after the truncated chunk has been used.
    if (tamanho > wav.size() - inicio) break;
    // RIFF pads chunks to an even length: a 5-byte body starting at 20 puts the next header at 26.
    pos = inicio + tamanho + (tamanho & 1);
  }
  if (!formato || !achou_dados || !pa_sample_spec_valid(&*formato)) return std::nullopt;
  const std::size_t quadro = pa_frame_size(&*formato);
  // Drops a trailing partial frame: in 16-bit stereo a frame is 4 bytes, so 1002 bytes become
  // 1000.
  const std::size_t inteiros = (dados.size() / quadro) * quadro;
  if (inteiros == 0) return std::nullopt;
  return Som{*formato, std::vector<std::uint8_t>(dados.begin(), dados.begin() + static_cast<std::ptrdiff_t>(inteiros))};
}

}  // namespace

// One cue being played. Its address is the user data of the stream's callbacks, so it must not
// move while they are set.
struct Reproducao {
  TocadorPulse::Estado* dono = nullptr;
  pa_stream* fluxo = nullptr;
  std::vector<std::uint8_t> amostras;
  std::size_t enviado = 0;
};

// Shared by the caller's threads and the loop's thread; every field but laco is touched only with
// the loop's lock held or inside a callback.
struct TocadorPulse::Estado {
  enum class Conexao { nenhuma, conectando, pronta };

  pa_threaded_mainloop* laco = nullptr;
  pa_context* contexto = nullptr;
  Conexao conexao = Conexao::nenhuma;
  std::vector<Som> esperando;  // cues asked for while the connection is being made
  // A list, because adding or erasing one cue leaves the addresses of the others valid.
  std::list<Reproducao> tocando;

  static constexpr std::size_t kMaximoEsperando = 8;
  static constexpr pa_usec_t kLatencia = 40 * PA_USEC_PER_MSEC;

  void conectar();
  void largar_contexto();
  void comecar(Som som);
  void terminar(Reproducao* r);
  void parar_tudo();
};

namespace {

void ao_mudar_contexto(pa_context* c, void* dados) noexcept {
  auto* e = static_cast<TocadorPulse::Estado*>(dados);
  bool sinalizar = true;
  pela_porta("som", [&] {
    switch (pa_context_get_state(c)) {
      case PA_CONTEXT_READY: {
        e->conexao = TocadorPulse::Estado::Conexao::pronta;
        auto esperando = std::move(e->esperando);
        e->esperando.clear();
        for (auto& som : esperando) e->comecar(std::move(som));
        break;
      }
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        // Back to nenhuma, so the next tocar or esperar_servidor tries a new connection.
        e->largar_contexto();
        break;
      default:
        // Intermediate connection steps change nothing a waiter looks at, so they wake nobody.
        sinalizar = false;
        break;
    }
  });
  // Wakes esperar_servidor, which then reads conexao again; it comes after the update above, even
  // one cut short by an exception.
  if (sinalizar) pa_threaded_mainloop_signal(e->laco, 0);
}

void escrever_o_que_cabe(pa_stream* s, std::size_t livre, Reproducao* r) {
  const std::size_t resta = r->amostras.size() - r->enviado;
  const std::size_t n = std::min(livre, resta);
  if (n > 0) {
    // With no free function given, Pulse copies the bytes. For a 10000-byte cue and 7056 bytes of
    // room, this call sends 7056 and the next one the remaining 2944.
    if (pa_stream_write(s, r->amostras.data() + r->enviado, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
      // Disconnecting leads to ao_mudar_fluxo and terminar, which erase r, so r is not used after
      // this.
      pa_stream_disconnect(s);
      return;
    }
    r->enviado += n;
  }
  if (r->enviado == r->amostras.size()) {
    // Everything is queued: let the server play it out, then close the stream.
    pa_stream_set_write_callback(s, nullptr, nullptr);
    pa_operation* op = pa_stream_drain(
        s, [](pa_stream* fluxo, int, void*) noexcept { pa_stream_disconnect(fluxo); }, nullptr);
    // Only gives up the handle to the operation; the drain goes on and its callback closes the
    // stream.
    if (op) pa_operation_unref(op);
    else pa_stream_disconnect(s);
  }
}

void ao_poder_escrever(pa_stream* s, std::size_t livre, void* dados) noexcept {
  pela_porta("som", [&] { escrever_o_que_cabe(s, livre, static_cast<Reproducao*>(dados)); });
}

void ao_mudar_fluxo(pa_stream* s, void* dados) noexcept {
  pela_porta("som", [&] {
    auto* r = static_cast<Reproducao*>(dados);
    const auto estado = pa_stream_get_state(s);
    // The one place where a stream that connected leaves the list by itself, whether it was
    // drained or failed.
    if (estado == PA_STREAM_FAILED || estado == PA_STREAM_TERMINATED) r->dono->terminar(r);
  });
}

}  // namespace

// Does nothing while a context exists, connecting or ready, so callers can ask each time. Returns
// without waiting; the outcome arrives in ao_mudar_contexto.
void TocadorPulse::Estado::conectar() {
  if (contexto || !laco) return;
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Vozelo");
  pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "app.vozelo.desktop");
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
  contexto = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(laco), "Vozelo", props);
  pa_proplist_free(props);
  if (!contexto) return;
  // Set before connecting, so a state callback that fires during the connect call has the last
  // word.
  conexao = Conexao::conectando;
  pa_context_set_state_callback(contexto, ao_mudar_contexto, this);
  // No autospawn: a machine without a running audio server gets no server started by us.
  if (pa_context_connect(contexto, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) largar_contexto();
}

// Drops the cues still waiting, too. Can be called again with no context left.
void TocadorPulse::Estado::largar_contexto() {
  esperando.clear();
  conexao = Conexao::nenhuma;
  if (!contexto) return;
  // Cleared first, so the disconnect below does not call back into this function.
  pa_context_set_state_callback(contexto, nullptr, nullptr);
  pa_context_disconnect(contexto);
  pa_context_unref(contexto);  // streams still alive hold their own reference and fail on their own
  contexto = nullptr;
}

// Needs a ready context. The samples go out later, as ao_poder_escrever is told how much room
// there is.
void TocadorPulse::Estado::comecar(Som som) {
  pa_stream* s = pa_stream_new(contexto, "aviso", &som.formato, nullptr);
  if (!s) return;
  // Listed before connecting, because the callbacks receive this entry's address.
  Reproducao& r = tocando.emplace_back();
  r.dono = this;
  r.fluxo = s;
  r.amostras = std::move(som.amostras);
  pa_stream_set_state_callback(s, ao_mudar_fluxo, &r);
  pa_stream_set_write_callback(s, ao_poder_escrever, &r);
  // A short target latency, so a cue starts right away instead of behind the server's default two seconds.
  pa_buffer_attr buffer;
  buffer.maxlength = static_cast<std::uint32_t>(-1);
  // At 44100 Hz in 16-bit stereo, 40 ms is 1764 frames of 4 bytes, or 7056 bytes; the fields set
  // to -1 are left to the server.
  buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kLatencia, &som.formato));
  buffer.prebuf = static_cast<std::uint32_t>(-1);
  buffer.minreq = static_cast<std::uint32_t>(-1);
  buffer.fragsize = static_cast<std::uint32_t>(-1);
  if (pa_stream_connect_playback(s, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0)
    terminar(&r);
}

void TocadorPulse::Estado::terminar(Reproducao* r) {
  // A stream can end both through its state callback and through a failed connect; only the first counts.
  const auto it = std::find_if(tocando.begin(), tocando.end(), [r](const Reproducao& x) { return &x == r; });
  if (it == tocando.end()) return;
  // Pulse may keep the stream alive past our unref, so its callbacks must lose the pointer to the
  // entry erased below.
  pa_stream_set_state_callback(it->fluxo, nullptr, nullptr);
  pa_stream_set_write_callback(it->fluxo, nullptr, nullptr);
  pa_stream_unref(it->fluxo);
  tocando.erase(it);
}

// Cuts cues off without draining. Callbacks go first, so a disconnect cannot erase the entry in
// hand, and the context goes last, while the streams can still use it.
void TocadorPulse::Estado::parar_tudo() {
  while (!tocando.empty()) {
    Reproducao& r = tocando.front();
    pa_stream_set_state_callback(r.fluxo, nullptr, nullptr);
    pa_stream_set_write_callback(r.fluxo, nullptr, nullptr);
    pa_stream_disconnect(r.fluxo);
    pa_stream_unref(r.fluxo);
    tocando.pop_front();
  }
  largar_contexto();
}

// If the loop cannot be created or started, laco stays null and every public call returns early.
TocadorPulse::TocadorPulse() : estado_(std::make_unique<Estado>()) {
  estado_->laco = pa_threaded_mainloop_new();
  if (!estado_->laco) return;
  pa_threaded_mainloop_set_name(estado_->laco, "vozelo-som");
  if (pa_threaded_mainloop_start(estado_->laco) < 0) {
    pa_threaded_mainloop_free(estado_->laco);
    estado_->laco = nullptr;
  }
}

TocadorPulse::~TocadorPulse() {
  if (!estado_->laco) return;
  pa_threaded_mainloop_lock(estado_->laco);
  estado_->parar_tudo();
  // Unlocked before stopping: stop waits for the loop's thread to end, and that thread needs the
  // lock to finish.
  pa_threaded_mainloop_unlock(estado_->laco);
  pa_threaded_mainloop_stop(estado_->laco);
  pa_threaded_mainloop_free(estado_->laco);
}

// Returns without waiting for the sound, and a cue that cannot be played is dropped silently.
// Parsing happens before the lock, so it does not hold up the loop.
void TocadorPulse::tocar(std::span<const std::uint8_t> wav) {
  if (!estado_->laco) return;
  try {
    auto som = ler_wav(wav);
    if (!som) return;
    pa_threaded_mainloop_lock(estado_->laco);
    // The inner try makes sure the unlock is reached when an allocation throws.
    try {
      Estado& e = *estado_;
      if (e.conexao == Estado::Conexao::pronta) {
        e.comecar(std::move(*som));
      } else {
        e.conectar();
        // The connection may have failed at once, leaving nenhuma, and then the cue is dropped; so
        // is a ninth cue while eight wait.
        if (e.conexao == Estado::Conexao::conectando && e.esperando.size() < Estado::kMaximoEsperando)
          e.esperando.push_back(std::move(*som));
      }
    } catch (...) {
    }
    pa_threaded_mainloop_unlock(estado_->laco);
  } catch (...) {
  }
}

// Blocks until the connection is ready or has failed. The wait releases the lock while asleep, so
// the callback can run, and the loop rechecks the state on each wake. Must not run on the loop's
// own thread, which would be waiting for itself.
bool TocadorPulse::esperar_servidor() {
  if (!estado_->laco) return false;
  pa_threaded_mainloop_lock(estado_->laco);
  estado_->conectar();
  while (estado_->conexao == Estado::Conexao::conectando) pa_threaded_mainloop_wait(estado_->laco);
  const bool pronta = estado_->conexao == Estado::Conexao::pronta;
  pa_threaded_mainloop_unlock(estado_->laco);
  return pronta;
}

}  // namespace vozelo::plataforma
