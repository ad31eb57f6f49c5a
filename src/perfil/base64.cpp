/*
 * Converts between bytes and Base64 text, working on groups of 3 bytes and 4 characters through
 * one 24-bit number. Both directions share the alphabet: the encoder indexes it, and the decoder
 * uses the inverse table built from it at compile time.
 */
#include "perfil/base64.hpp"

#include <array>
#include <cstdint>

namespace vozelo::perfil {
namespace {

constexpr std::string_view kAlfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of the alphabet, with -1 for a byte outside it. With 256 entries, any char cast to
// unsigned char is a valid index.
constexpr std::array<int, 256> tabela() {
  std::array<int, 256> t{};
  for (auto& x : t) x = -1;
  for (std::size_t i = 0; i < kAlfabeto.size(); ++i) t[static_cast<unsigned char>(kAlfabeto[i])] = static_cast<int>(i);
  return t;
}
constexpr auto kValor = tabela();

}  // namespace

std::string codificar_base64(std::string_view b) {
  std::string s;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  s.reserve((b.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= b.size(); i += 3) {
    const std::uint32_t v = (static_cast<unsigned char>(b[i]) << 16) | (static_cast<unsigned char>(b[i + 1]) << 8) |
                            static_cast<unsigned char>(b[i + 2]);
    s += kAlfabeto[v >> 18];
    s += kAlfabeto[(v >> 12) & 63];
    s += kAlfabeto[(v >> 6) & 63];
    s += kAlfabeto[v & 63];
  }
  // One byte left: "M" (0x4D) becomes 0x4D0000, whose top two sextets are 19 and 16, giving
  // "TQ==".
  if (b.size() - i == 1) {
    const std::uint32_t v = static_cast<unsigned char>(b[i]) << 16;
    s += kAlfabeto[v >> 18];
    s += kAlfabeto[(v >> 12) & 63];
    s += "==";
  } else if (b.size() - i == 2) {
    const std::uint32_t v = (static_cast<unsigned char>(b[i]) << 16) | (static_cast<unsigned char>(b[i + 1]) << 8);
    s += kAlfabeto[v >> 18];
    s += kAlfabeto[(v >> 12) & 63];
    s += kAlfabeto[(v >> 6) & 63];
    s += '=';
  }
  return s;
}

// "TQ==" gives 3 - 1 - 1 = 1. The characters themselves are not checked, so the result holds just
// for text the decoder accepts.
std::size_t tamanho_decodificado(std::string_view t) {
  if (t.size() % 4 != 0) return 0;
  std::size_t n = t.size() / 4 * 3;
  if (!t.empty() && t.back() == '=') --n;
  if (t.size() >= 2 && t[t.size() - 2] == '=') --n;
  return n;
}

std::optional<std::string> decodificar_base64(std::string_view t) {
  // Empty text passes and decodes to an empty string, not to a failure.
  if (t.size() % 4 != 0) return std::nullopt;
  std::string s;
  s.reserve(tamanho_decodificado(t));
  for (std::size_t i = 0; i < t.size(); i += 4) {
    const bool ultimo = i + 4 == t.size();
    int v[4];
    int enchimento = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = t[i + k];
      // An "=" anywhere else falls through to the table, where it is -1 and is refused.
      if (c == '=' && ultimo && k >= 2) {
        v[k] = 0;
        ++enchimento;
        continue;
      }
      if (enchimento > 0) return std::nullopt;  // a character after "="
      v[k] = kValor[static_cast<unsigned char>(c)];
      if (v[k] < 0) return std::nullopt;
    }
    const std::uint32_t x = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    // The bits below the last whole byte must be zero, so that each byte string has one spelling:
    // "TQ==" passes, but "TR==" leaves 0x1000 here and is refused.
    if (enchimento == 2 && (x & 0xFFFF) != 0) return std::nullopt;
    if (enchimento == 1 && (x & 0xFF) != 0) return std::nullopt;
    s += static_cast<char>(x >> 16);
    if (enchimento < 2) s += static_cast<char>((x >> 8) & 0xFF);
    if (enchimento < 1) s += static_cast<char>(x & 0xFF);
  }
  return s;
}

}  // namespace vozelo::perfil
