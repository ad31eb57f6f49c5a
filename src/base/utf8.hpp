// UTF-8 at the edges of the program: text that comes from outside (a file, a server reply, a page, a
// device name) is made valid where it enters, and code points are counted and cut without splitting a
// sequence. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vozelo::base {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool utf8_valido(std::string_view texto);

// The text with every ill-formed sequence replaced by U+FFFD (one per maximal bad subpart).
std::string utf8_saneado(std::string_view texto);

// Decodes the code point at `pos` of a valid UTF-8 text and advances `pos`; nothing at the end.
std::optional<char32_t> proximo_ponto(std::string_view texto, std::size_t& pos);

// Appends the UTF-8 form of one code point (an invalid one becomes U+FFFD).
void anexar_ponto(std::string& destino, char32_t ponto);

// Number of code points of a valid UTF-8 text.
std::size_t contar_pontos(std::string_view texto);

// The first `maximo` code points of a valid UTF-8 text.
std::string_view cortar_em_pontos(std::string_view texto, std::size_t maximo);

// Cuts at most `maximo` bytes without splitting a sequence.
std::string_view cortar_em_bytes(std::string_view texto, std::size_t maximo);

// How much of an outside text an error text repeats: enough to recognise it, never the whole of a huge one.
inline constexpr std::size_t kMaiorEco = 200;

// Outside text quoted inside an error text: made valid, cut at `maximo` bytes on a character boundary, and
// marked with "…" when cut.
std::string eco(std::string_view texto, std::size_t maximo = kMaiorEco);

}  // namespace vozelo::base
