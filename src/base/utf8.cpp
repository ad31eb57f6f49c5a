/*
 * Checks, repairs, decodes, encodes and cuts UTF-8. Validation, repair and decoding share one
 * measuring routine, which gives the length of a good sequence or of the bad part to skip; both
 * are at least one byte, so the scans move forward. Counting and cutting look only at whether a
 * byte is a continuation byte, which marks the true boundaries when the text is well-formed.
 */
#include "base/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace vozelo::base {
namespace {

// Length of the well-formed sequence starting at `i`, or 0 when it is ill-formed. `bad` gets the length of
// the maximal subpart to replace by one U+FFFD.
std::size_t medir(std::string_view t, std::size_t i, std::size_t& ruim, char32_t& ponto) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
  const unsigned char c = b(i);
  ruim = 1;
  if (c < 0x80) {
    ponto = c;
    return 1;
  }
  std::size_t n;
  // Limits for the second byte, narrowed below for four lead bytes: after E0 or F0 a lower value
  // would be an overlong form, after ED a higher one would be a surrogate, and after F4 a higher
  // one would pass U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    ponto = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    ponto = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    ponto = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < n; ++k) {
    if (i + k >= t.size()) return 0;
    const unsigned char d = b(i + k);
    const unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    if (d < min || d > max) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    ponto = (ponto << 6) | (d & 0x3F);
    // Counts the bytes accepted so far. In E2 82 'A' the third byte fails with `ruim` at 2, so the
    // first two become one U+FFFD and 'A' is read next.
    ruim = k + 1;
  }
  return n;
}

}  // namespace

bool utf8_valido(std::string_view texto) {
  std::size_t i = 0, ruim;
  char32_t p;
  while (i < texto.size()) {
    // Runs of ASCII, most of every file, eight bytes at a time.
    while (i + 8 <= texto.size()) {
      std::uint64_t oito;
      std::memcpy(&oito, texto.data() + i, 8);
      // A set high bit in any of the eight bytes means non-ASCII, whatever the byte order of the
      // machine.
      if (oito & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= texto.size()) break;
    // After such a block, the ASCII bytes before the first longer sequence are passed one at a
    // time.
    if (static_cast<unsigned char>(texto[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = medir(texto, i, ruim, p);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string utf8_saneado(std::string_view texto) {
  if (utf8_valido(texto)) return std::string(texto);
  std::string saida;
  saida.reserve(texto.size() + 8);
  std::size_t i = 0, ruim;
  char32_t p;
  while (i < texto.size()) {
    const std::size_t n = medir(texto, i, ruim, p);
    if (n == 0) {
      saida += "\xEF\xBF\xBD";
      i += ruim;
    } else {
      saida.append(texto.substr(i, n));
      i += n;
    }
  }
  return saida;
}

std::optional<char32_t> proximo_ponto(std::string_view texto, std::size_t& pos) {
  if (pos >= texto.size()) return std::nullopt;
  std::size_t ruim;
  char32_t p;
  const std::size_t n = medir(texto, pos, ruim, p);
  if (n == 0) {
    pos += ruim;
    return U'\uFFFD';
  }
  pos += n;
  return p;
}

void anexar_ponto(std::string& d, char32_t p) {
  // Replaced before the length is chosen, so surrogates and values that are too large never reach
  // the encoding branches.
  if (p > 0x10FFFF || (p >= 0xD800 && p <= 0xDFFF)) p = 0xFFFD;
  if (p < 0x80) {
    d += static_cast<char>(p);
  } else if (p < 0x800) {
    d += static_cast<char>(0xC0 | (p >> 6));
    d += static_cast<char>(0x80 | (p & 0x3F));
  } else if (p < 0x10000) {
    d += static_cast<char>(0xE0 | (p >> 12));
    d += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
    d += static_cast<char>(0x80 | (p & 0x3F));
  } else {
    d += static_cast<char>(0xF0 | (p >> 18));
    d += static_cast<char>(0x80 | ((p >> 12) & 0x3F));
    d += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
    d += static_cast<char>(0x80 | (p & 0x3F));
  }
}

std::size_t contar_pontos(std::string_view texto) {
  std::size_t n = 0;
  for (const char c : texto)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string_view cortar_em_pontos(std::string_view texto, std::size_t maximo) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if ((static_cast<unsigned char>(texto[i]) & 0xC0) != 0x80) {
      // Tested only where a new code point starts, so the last one kept has all its bytes: "éa"
      // with `maximo` 1 gives both bytes of "é".
      if (n == maximo) return texto.substr(0, i);
      ++n;
    }
  }
  return texto;
}

std::string_view cortar_em_bytes(std::string_view texto, std::size_t maximo) {
  if (texto.size() <= maximo) return texto;
  // `fim` is the first byte left out. While it is a continuation byte the cut would split a
  // sequence, so it moves back: "é" with `maximo` 1 gives an empty view.
  std::size_t fim = maximo;
  while (fim > 0 && (static_cast<unsigned char>(texto[fim]) & 0xC0) == 0x80) --fim;
  return texto.substr(0, fim);
}

std::string eco(std::string_view texto, std::size_t maximo) {
  // Cut first (a bounded cost for a huge text), then make valid: a cut never leaves half a sequence behind.
  const bool cortado = texto.size() > maximo;
  std::string saida = utf8_saneado(cortar_em_bytes(texto, maximo));
  // Repair can lengthen the text, as one bad byte becomes three, so the limit is applied again.
  // The ellipsis is added on top of `maximo`.
  if (saida.size() > maximo) saida = std::string(cortar_em_bytes(saida, maximo));
  if (cortado) saida += "\u2026";
  return saida;
}

}  // namespace vozelo::base
