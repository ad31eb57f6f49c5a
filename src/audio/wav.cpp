/*
 * Writes float samples as a WAV and reads one back through `ler_wav_em`. The size check comes
 * before anything is written, so a refused recording leaves `saida` untouched. The header then
 * goes in at fixed offsets, low byte first whatever the machine's order, followed by two bytes per
 * sample.
 */
#include "audio/wav.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "audio/amostras.hpp"

namespace vozelo::audio {
namespace {

void poe16(char* p, std::uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}
void poe32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::int16_t amostra_pcm16(float amostra) {
  if (std::isnan(amostra)) return 0;
  // Clamping first keeps the cast in range: -3.0 becomes -32767, so -32768 is never produced, and
  // 0.5 gives 16383.
  return static_cast<std::int16_t>(std::clamp(amostra, -1.0f, 1.0f) * 32767.0f);
}

std::expected<std::string, std::string> escrever_wav(std::span<const float> amostras) {
  std::string s;
  if (auto escrito = escrever_wav_em(amostras, s); !escrito) return std::unexpected(escrito.error());
  return s;
}

std::expected<void, std::string> escrever_wav_em(std::span<const float> amostras, std::string& saida) {
  // The RIFF size field holds `36 + dados`, so taking 36 off the 32-bit maximum keeps that sum
  // from wrapping.
  constexpr std::uint64_t kMaximoDeDados = std::numeric_limits<std::uint32_t>::max() - 36;
  if (static_cast<std::uint64_t>(amostras.size()) * 2 > kMaximoDeDados)
    return std::unexpected("gravação longa demais para um wav");

  const auto dados = static_cast<std::uint32_t>(amostras.size() * 2);
  // The room's bytes are all overwritten; resizing keeps the part the audio thread already touched and
  // fills only what lies beyond it.
  saida.resize(kCabecalhoWav + dados);
  char* s = saida.data();
  std::memcpy(s, "RIFF", 4);
  // 36 is the 44-byte header less the tag and this size field, 8 bytes.
  poe32(s + 4, 36 + dados);
  std::memcpy(s + 8, "WAVEfmt ", 8);
  poe32(s + 16, 16);
  poe16(s + 20, 1);
  poe16(s + 22, 1);
  poe32(s + 24, kTaxaDeEnvio);
  poe32(s + 28, kTaxaDeEnvio * 2);
  poe16(s + 32, 2);
  poe16(s + 34, 16);
  std::memcpy(s + 36, "data", 4);
  poe32(s + 40, dados);
  char* p = s + kCabecalhoWav;
  for (const float a : amostras) {
    // As unsigned, -32767 is 0x8001 and goes out as 01 then 80.
    const auto v = static_cast<std::uint16_t>(amostra_pcm16(a));
    *p++ = static_cast<char>(v & 0xFF);
    *p++ = static_cast<char>(v >> 8);
  }
  return {};
}

std::expected<Wav, std::string> ler_wav(std::string_view bytes) {
  Wav wav;
  const std::span<const std::uint8_t> b(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (auto erro = ler_wav_em(b, wav)) return std::unexpected(std::move(*erro));
  return wav;
}

}  // namespace vozelo::audio
