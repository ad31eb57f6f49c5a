#include "audio/wav.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/amostras.hpp"

namespace vozelo::audio {
namespace {

void poe16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void poe32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void poe32_em(std::string& s, std::size_t p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[p + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::int16_t amostra_pcm16(float amostra) {
  if (std::isnan(amostra)) return 0;
  return static_cast<std::int16_t>(std::clamp(amostra, -1.0f, 1.0f) * 32767.0f);
}

std::expected<std::string, std::string> escrever_wav(std::span<const float> amostras) {
  constexpr std::uint64_t kMaximoDeDados = std::numeric_limits<std::uint32_t>::max() - 36;
  if (static_cast<std::uint64_t>(amostras.size()) * 2 > kMaximoDeDados)
    return std::unexpected("gravação longa demais para um wav");

  std::string s;
  s.reserve(kCabecalhoWav + amostras.size() * 2);
  s += "RIFF";
  poe32(s, 0);  // filled in at the end
  s += "WAVEfmt ";
  poe32(s, 16);
  poe16(s, 1);
  poe16(s, 1);
  poe32(s, kTaxaDeEnvio);
  poe32(s, kTaxaDeEnvio * 2);
  poe16(s, 2);
  poe16(s, 16);
  s += "data";
  poe32(s, 0);  // filled in at the end
  s.resize(kCabecalhoWav + amostras.size() * 2);
  char* p = s.data() + kCabecalhoWav;
  for (const float a : amostras) {
    const auto v = static_cast<std::uint16_t>(amostra_pcm16(a));
    *p++ = static_cast<char>(v & 0xFF);
    *p++ = static_cast<char>(v >> 8);
  }

  const auto dados = static_cast<std::uint32_t>(amostras.size() * 2);
  poe32_em(s, 4, 36 + dados);
  poe32_em(s, 40, dados);
  return s;
}

std::expected<Wav, std::string> ler_wav(std::string_view bytes) {
  Wav wav;
  const std::span<const std::uint8_t> b(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (auto erro = ler_wav_em(b, wav)) return std::unexpected(std::move(*erro));
  return wav;
}

}  // namespace vozelo::audio
