// The fixed clean-up of a transcribed text: quotes wrapping the whole text, spoken-style dashes, spaces
// around punctuation (the whole-word replacement of the same chain is texto/substituir_palavra.hpp). Texts
// are UTF-8 taken as Unicode scalar values (an ill-formed byte reads as U+FFFD); nothing here changes a
// letter's case or adds or removes punctuation. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include "texto/substituir_palavra.hpp"

namespace vozelo::texto {

// `ajustar_espacos(trocar_travessoes(tirar_aspas(texto)))`.
std::string limpar_texto_ditado(std::string_view texto);

// What a reply must not bring into a stored or pasted text: the C0 and C1 control characters other than the
// line feed and the tab (NUL, BEL, ESC and the escape sequences' introducers, the carriage return), the
// bidirectional marks, embeddings, overrides and isolates (U+200E, U+200F, U+061C, U+202A to U+202E, U+2066
// to U+2069), which would show the text in another order than it reads, and the byte-order mark U+FEFF, which
// a paste would carry unseen into the target. Everything else (the zero-width space included) is kept.
std::string tirar_controles(std::string_view texto);

// Trims, then removes one pair of quotes ("", “”, '', ``) that wraps the whole text when the inside holds
// neither quote of that pair; the inside is trimmed again.
std::string tirar_aspas(std::string_view texto);

// A dash (U+2013, U+2014) between two white-space characters becomes a comma, the spaces before it
// removed; any other dash becomes "-".
std::string trocar_travessoes(std::string_view texto);

// No space before ! , . : ; ?; runs of spaces made single, removed before a line feed; trimmed.
std::string ajustar_espacos(std::string_view texto);

}  // namespace vozelo::texto
