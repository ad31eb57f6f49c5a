/*
 * Turns sine layers summed in a float buffer into 16-bit samples, wraps them in a WAV header and
 * hands the bytes to a player. A request by name goes through `bytes_do_som`, which builds the cue
 * the first time and returns the same stored bytes afterwards. The shared state is that set of
 * stored cues, and each is guarded by its own once-flag, so building one does not hold up another.
 */
#include "lib/sons.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace vozelo::lib {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The clamp comes first because converting a float outside the 16-bit range is undefined. The
// scale is symmetric and the fraction is dropped: -1.0 gives -32767 and 0.5 gives 16383.
std::int16_t para_16_bits(float x) {
  return static_cast<std::int16_t>(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
}

// Writes the low byte first whatever the machine's own byte order, as WAV requires: 44100 (0xAC44)
// becomes 44 AC 00 00.
void por_32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}
void por_16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// The array type admits only literals of four characters plus the terminator, which is not
// written. A tag of the wrong length therefore fails to compile.
void por_texto(std::vector<std::uint8_t>& b, const char (&t)[5]) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(t[k]));
}

// Adds one layer of `n` samples starting at `inicio`: the phase advances before each sample is taken.
template <class Envelope>
void somar_camada(std::vector<float>& buffer, std::size_t inicio, std::size_t n, float f0, float f1, float ganho,
                  Envelope envelope) {
  // The phase is accumulated instead of computed from the time, so a gliding frequency bends the
  // wave without jumps. The caller must make sure that `inicio + n` fits in the buffer.
  float fase = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    // Runs from 0 to just under 1. With `n` at zero the loop is skipped, so the division is never
    // reached.
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float frequencia = f0 + (f1 - f0) * t;
    fase += 2.0f * kPi * frequencia / static_cast<float>(kTaxaDosSons);
    // Adds to what is there, which lets several layers sound together over the same samples.
    buffer[inicio + i] += envelope(t) * std::sin(fase) * ganho;
  }
}

// Plays two notes in a row: 70 ms is 3087 samples and 120 ms is 5292, so the cue has 8379. The
// envelope brings each note close to silence at its ends, so the join does not click.
std::vector<std::uint8_t> certo() {
  std::vector<std::int16_t> a = gerar_tom(660, 660, 70, 0.13f);
  const std::vector<std::int16_t> b = gerar_tom(990, 990, 120, 0.13f);
  a.insert(a.end(), b.begin(), b.end());
  return embrulhar_wav(a);
}

struct Cue {
  std::once_flag feito;
  std::vector<std::uint8_t> bytes;
};

// If `fazer` throws, the flag stays unset and the next request tries again. Once built, the bytes
// are not changed, so the returned span stays valid for as long as the cue exists.
std::span<const std::uint8_t> construir(Cue& cue, std::vector<std::uint8_t> (*fazer)()) {
  std::call_once(cue.feito, [&] { cue.bytes = fazer(); });
  return cue.bytes;
}

void tocar(plataforma::TocadorDeSom* tocador, std::span<const std::uint8_t> bytes) {
  if (tocador && !bytes.empty()) tocador->tocar(bytes);
}

}  // namespace

std::vector<std::int16_t> gerar_tom(float f0, float f1, float ms, float ganho) {
  // Drops the fraction of a sample: 95 ms gives 4189.5, hence 4189 samples.
  const auto n = static_cast<std::size_t>(ms * static_cast<float>(kTaxaDosSons) / 1000.0f);
  std::vector<float> buffer(n, 0.0f);
  somar_camada(buffer, 0, n, f0, f1, ganho, [](float t) { return std::pow(std::sin(kPi * t), 0.7f); });
  std::vector<std::int16_t> amostras(n);
  std::ranges::transform(buffer, amostras.begin(), para_16_bits);
  return amostras;
}

std::vector<std::uint8_t> embrulhar_wav(std::span<const std::int16_t> amostras) {
  const auto dados = static_cast<std::uint32_t>(amostras.size() * 2);
  std::vector<std::uint8_t> b;
  b.reserve(44 + dados);
  por_texto(b, "RIFF");
  // Counts everything after the first eight bytes, so 44 - 8 = 36 header bytes plus the data. For
  // 4189 samples the data is 8378 bytes and this field holds 8414.
  por_32(b, dados + 36);
  por_texto(b, "WAVE");
  por_texto(b, "fmt ");
  por_32(b, 16);
  por_16(b, 1);
  por_16(b, 1);
  por_32(b, kTaxaDosSons);
  // Bytes per second, 88200: one channel with two bytes per sample. This and the two fields after
  // it must change together if the sample format does.
  por_32(b, kTaxaDosSons * 2);
  por_16(b, 2);
  por_16(b, 16);
  por_texto(b, "data");
  por_32(b, dados);
  // The cast keeps the two's-complement bits, so -1 is written as FF FF.
  for (const std::int16_t a : amostras) por_16(b, static_cast<std::uint16_t>(a));
  return b;
}

std::vector<std::uint8_t> compor_abertura() {
  // At 44,100 Hz the pads last 1.7 s and the bells the remaining 0.9 s (39,690 samples). The bells
  // start exactly where the pads end.
  constexpr std::size_t kTotal = 114660, kPads = 74970, kSinos = kTotal - kPads;
  std::vector<float> buffer(kTotal, 0.0f);
  // Swells with the square of the time, then fades to nothing over the last 12%: at t = 0.94 the
  // fade factor is 0.06 / 0.12 = 0.5.
  const auto pad = [](float t) { return t * t * (t > 0.88f ? (1.0f - t) / 0.12f : 1.0f); };
  somar_camada(buffer, 0, kPads, 174.6f, 196.0f, 0.042f, pad);
  somar_camada(buffer, 0, kPads, 261.6f, 294.0f, 0.026f, pad);
  // Rises over the first 2% (about 18 ms) to avoid a click, while the exponential falls to about
  // 0.7% by the end.
  const auto sino = [](float t) { return std::exp(-5.0f * t) * std::min(t / 0.02f, 1.0f); };
  somar_camada(buffer, kPads, kSinos, 784.0f, 784.0f, 0.062f, sino);
  somar_camada(buffer, kPads, kSinos, 1176.0f, 1176.0f, 0.03f, sino);
  somar_camada(buffer, kPads, kSinos, 392.0f, 392.0f, 0.034f, sino);
  std::vector<std::int16_t> amostras(kTotal);
  std::ranges::transform(buffer, amostras.begin(), para_16_bits);
  return embrulhar_wav(amostras);
}

std::span<const std::uint8_t> bytes_do_som(std::string_view nome) {
  // Never destroyed: a playback still running at exit keeps reading its bytes.
  static Cue& abrir = *new Cue;
  static Cue& fechar = *new Cue;
  static Cue& tecla = *new Cue;
  static Cue& certo_ = *new Cue;
  static Cue& abertura = *new Cue;
  if (nome == "abrir") return construir(abrir, [] { return embrulhar_wav(gerar_tom(620, 950, 95, 0.16f)); });
  if (nome == "fechar") return construir(fechar, [] { return embrulhar_wav(gerar_tom(900, 590, 95, 0.16f)); });
  if (nome == "tecla") return construir(tecla, [] { return embrulhar_wav(gerar_tom(1500, 1250, 28, 0.09f)); });
  if (nome == "certo") return construir(certo_, certo);
  if (nome == "abertura") return construir(abertura, compor_abertura);
  return {};
}

void som_abrir(plataforma::TocadorDeSom* tocador) { tocar(tocador, bytes_do_som("abrir")); }
void som_fechar(plataforma::TocadorDeSom* tocador) { tocar(tocador, bytes_do_som("fechar")); }
void som_tecla(plataforma::TocadorDeSom* tocador) { tocar(tocador, bytes_do_som("tecla")); }
void som_certo(plataforma::TocadorDeSom* tocador) { tocar(tocador, bytes_do_som("certo")); }
void som_abertura(plataforma::TocadorDeSom* tocador) { tocar(tocador, bytes_do_som("abertura")); }

// The cue is looked up, and built if needed, before the player is considered. A known name
// therefore returns true even with a null player, when nothing sounds.
bool tocar_som_por_nome(plataforma::TocadorDeSom* tocador, std::string_view nome) {
  const auto bytes = bytes_do_som(nome);
  if (bytes.empty()) return false;
  tocar(tocador, bytes);
  return true;
}

}  // namespace vozelo::lib
