// Trimming, lower-casing and the character classes of base/unicode.
#include "base/unicode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/utf8.hpp"

namespace vozelo::base {
namespace {

// Both views point at string literals, which live for the whole run. A view made from a C string
// stops at the first NUL, so no row here can hold one.
struct Caso {
  std::string_view entrada;
  std::string_view esperado;
};

TEST(Aparar, TiraSoWhiteSpaceDasPontas) {
  const Caso casos[] = {
      {"  a b  ", "a b"},
      {"\u00A0texto\u3000", "texto"},
      {"\u2028\t x\t\u2029", "x"},
      {"\u0085\u1680\u2000x\u200A\u202F\u205F", "x"},
      {"\r\n\v\fx y\f", "x y"},
      {"", ""},
      {" \t\n\u00A0\u3000", ""},
      // Zero-width space and the BOM are not White_Space.
      {"\u200Bx\uFEFF", "\u200Bx\uFEFF"},
      // A lone byte that would end NO-BREAK SPACE or NEL is not one; a cut sequence is no space either.
      {"\xA0x\xA0", "\xA0x\xA0"},
      {" x\x85 ", "x\x85"},
      {" x\xE3\x80 ", "x\xE3\x80"},
  };
  for (const auto& [entrada, esperado] : casos) EXPECT_EQ(aparar(entrada), esperado) << entrada;
}

TEST(Aparar, DevolveUmPedacoDaEntrada) {
  const std::string texto = "\u3000 meio \u00A0";
  const std::string_view resultado = aparar(texto);
  // The leading U+3000 takes three bytes in UTF-8 and the space after it one, so the result starts
  // at offset 4. Equal pointers show that it is a view into texto, not a copy.
  EXPECT_EQ(resultado.data(), texto.data() + 4);
  EXPECT_EQ(resultado, "meio");
}

TEST(Minusculas, MapeamentoCompleto) {
  // Lower-casing may change the byte length: "İ" has two bytes and becomes "i" plus U+0307, three
  // bytes, while U+212A shrinks from three bytes to the single "k".
  const Caso casos[] = {
      {"Hello, WORLD 123!", "hello, world 123!"},
      {"ÇÃO", "ção"},
      {"AÇÃO É ÓTIMA", "ação é ótima"},
      {"İ", "i\u0307"},
      {"İSTANBUL", "i\u0307stanbul"},
      {"ẞ", "ß"},
      {"STRASSE ß", "strasse ß"},
      {"ǅ", "ǆ"},
      {"\u212A\u2126", "kω"},
      {"\U00010400", "\U00010428"},
      {"", ""},
  };
  for (const auto& [entrada, esperado] : casos) EXPECT_EQ(minusculas(entrada), esperado) << entrada;
}

TEST(Minusculas, SigmaFinalPeloContexto) {
  // Sigma becomes "ς" only when a cased letter comes before it and none follows. In "ΣΑΣ" the
  // first gives "σ" and the last "ς"; in "ΑΣ'Α" the search passes the apostrophe, finds "Α" and
  // keeps "σ".
  const Caso casos[] = {
      {"ΟΔΟΣ", "οδος"},
      {"ΟΔΟΣ ΚΑΙ ΣΟΦΙΑ", "οδος και σοφια"},
      {"ΟΔΟΣ.", "οδος."},
      {"ΣΑΣ", "σας"},
      // Alone or after a non-cased character it starts a word.
      {"Σ", "σ"},
      {"1Σ", "1σ"},
      // Case-ignorable characters are looked through on both sides.
      {"Α'Σ", "α'ς"},
      {"ΑΣ'Α", "ασ'α"},
      {"Α\u0301Σ\u0301", "α\u0301ς\u0301"},
  };
  for (const auto& [entrada, esperado] : casos) EXPECT_EQ(minusculas(entrada), esperado) << entrada;
}

TEST(Minusculas, BytesInvalidosViramSubstituto) {
  // 0xC0 starts no valid sequence, so 0xC0 0x80 gives two U+FFFD, while the cut sequence 0xE2 0x82
  // gives one. The first literal is split because the hex escape would otherwise swallow "ABC" as
  // digits.
  const Caso casos[] = {
      {"\xFF" "ABC\xC3", "\uFFFD" "abc\uFFFD"},
      {"\xC0\x80X", "\uFFFD\uFFFDx"},
      {"A\xFFΣ", "a\uFFFDσ"},
      {"ΑΣ\xE2\x82", "ας\uFFFD"},
  };
  for (const auto& [entrada, esperado] : casos) {
    const std::string saida = minusculas(entrada);
    EXPECT_EQ(saida, esperado) << entrada;
    EXPECT_TRUE(utf8_valido(saida));
  }
}

TEST(MinusculasAscii, SoMudaAaZ) {
  EXPECT_EQ(minusculas_ascii("ÇA Bz-@[`{"), "Ça bz-@[`{");
  // The explicit length 3 carries the NUL into the view; without it the text would end after "A".
  EXPECT_EQ(minusculas_ascii(std::string_view("A\0B", 3)), std::string_view("a\0b", 3));
}

TEST(IgualSemCaixaAscii, ComparaDepoisDeBaixarAaZ) {
  struct Par {
    std::string_view a, b;
    bool igual;
  };
  // "[" and "{", like "@" and "`", differ only by 0x20, the same distance as "A" and "a". These
  // pairs fail a comparison that merely ignores that bit.
  const Par pares[] = {
      {"Win", "wIN", true}, {"", "", true},   {"alt", "alt", true},  {"a", "ab", false},
      {"Ç", "ç", false},    {"[", "{", false}, {"@", "`", false},     {"Ctrl1", "ctrl2", false},
  };
  for (const auto& [a, b, igual] : pares) EXPECT_EQ(igual_sem_caixa_ascii(a, b), igual) << a << " / " << b;
}

TEST(EEspacoUnicode, PropriedadeWhiteSpace) {
  for (const char32_t p : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
                           U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'})
    EXPECT_TRUE(e_espaco_unicode(p)) << static_cast<unsigned>(p);
  // 0x110000 is one past the last code point, so it needs a cast; the function must answer false,
  // not index outside its data.
  for (const char32_t p : {U'\0', U'\x1F', U'a', U'\u180E', U'\u200B', U'\u2060', U'\uFEFF', U'\uFFFD',
                           char32_t{0x110000}})
    EXPECT_FALSE(e_espaco_unicode(p)) << static_cast<unsigned>(p);
}

TEST(EAlfanumerico, LetrasEDigitosDeQualquerEscrita) {
  // Letters of every kind, marks that are Other_Alphabetic, and the three numeric categories.
  for (const char32_t p : {U'a', U'Z', U'0', U'9', U'ç', U'ª', U'ʰ', U'\u0345', U'²', U'¼', U'Ⅻ', U'٣', U'中',
                           U'한', U'\U00020000', U'\U0001D7CE'})
    EXPECT_TRUE(e_alfanumerico(p)) << static_cast<unsigned>(p);
  for (const char32_t p : {U' ', U'-', U'_', U'\'', U'\u0301', U'€', U'\u00A0', U'\U0001F600', U'\uFFFD',
                           char32_t{0x110000}})
    EXPECT_FALSE(e_alfanumerico(p)) << static_cast<unsigned>(p);
}

}  // namespace
}  // namespace vozelo::base
