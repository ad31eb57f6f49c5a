// Unicode text helpers the rest of the program leans on: White_Space trimming, full lower-casing and the
// alphanumeric test used for whole-word matching, plus the ASCII-only forms for keys and tokens. Tables come
// from src/base/unicode_tabelas.inc, generated from the Unicode Character Database, so nothing here needs
// ICU at run time. Inputs are taken as UTF-8; an ill-formed byte reads as U+FFFD and is never a space,
// letter or digit. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace vozelo::base {

// The Unicode White_Space property (tab to carriage return, space, U+0085, U+00A0, U+1680, U+2000 to
// U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool e_espaco_unicode(char32_t ponto);

// Alphabetic (letters Lu Ll Lt Lm Lo, letter numbers Nl and Other_Alphabetic marks) or a numeric general
// category (Nd, Nl, No).
bool e_alfanumerico(char32_t ponto);

// The text without its leading and trailing White_Space; a view into `utf8`.
std::string_view aparar(std::string_view utf8);

// The full lower-case form: simple mappings, the unconditional multi-character ones (U+0130 becomes
// "i" U+0307) and the Final_Sigma rule (U+03A3 becomes U+03C2 at the end of a word). No language-specific
// rule is applied. The result is always valid UTF-8: ill-formed bytes come out as U+FFFD.
std::string minusculas(std::string_view utf8);

// Only A-Z changed to a-z; every other byte is copied.
std::string minusculas_ascii(std::string_view texto);

// Same bytes once A-Z are taken as a-z.
bool igual_sem_caixa_ascii(std::string_view a, std::string_view b);

}  // namespace vozelo::base
