/*
 * Checks how a shortcut text becomes key codes and which texts the dictation shortcut accepts. A
 * name gives the set of codes that count as that key, a combination joins names with "+", and
 * validation refuses some combinations that read well.
 */
#include <gtest/gtest.h>

#include "hotkey/combinacao.hpp"

namespace vozelo::hotkey {
namespace {

TEST(Combinacao, NomesDeTeclas) {
  EXPECT_EQ(teclas_do_nome(" Ctrl "), (Token{162, 163, 17}));
  EXPECT_EQ(teclas_do_nome("SUPER"), (Token{91, 92}));
  // Function keys are 111 plus their number: 5 gives 116 and 24 gives 135.
  EXPECT_EQ(teclas_do_nome("f+5"), (Token{116}));
  EXPECT_EQ(teclas_do_nome("F05"), (Token{116}));
  EXPECT_EQ(teclas_do_nome("f24"), (Token{135}));
  EXPECT_EQ(teclas_do_nome("d"), (Token{'D'}));
  EXPECT_EQ(teclas_do_nome("7"), (Token{'7'}));
  for (const char* desconhecido : {"f", "f0", "f25", "f++5", "ç", "", "enter", "ff"})
    EXPECT_FALSE(teclas_do_nome(desconhecido).has_value()) << desconhecido;
}

TEST(Combinacao, LeituraIgnoraPecasVazias) {
  const auto a = ler_combinacao("Win+Alt"), b = ler_combinacao(" win + alt "), c = ler_combinacao("win++alt");
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_FALSE(ler_combinacao("").has_value());
  EXPECT_FALSE(ler_combinacao(" + ").has_value());
  EXPECT_FALSE(ler_combinacao("ctrl+ç").has_value());
  EXPECT_TRUE(so_modificadores(*a));
  EXPECT_FALSE(so_modificadores(*ler_combinacao("ctrl+d")));
  EXPECT_TRUE(contem_tecla(*a, 165));
}

TEST(Combinacao, RegraDeAceitacaoDoAtalhoDeDitado) {
  // Modifiers or a function key may stand alone; a letter needs a modifier, and two ordinary keys
  // are refused.
  for (const char* aceito : {"Win+Alt", "ctrl+shift+d", "shift", "F8", "f24", "F05", "alt+a"})
    EXPECT_TRUE(validar_atalho(aceito)) << aceito;
  // "f+5" splits at "+" into "f" and "5": "f" alone is unknown.
  for (const char* recusado : {"a", "esc", "space", "", "f25", "ç", "ctrl+ç", "f+5", "F8+F9", "a+b"})
    EXPECT_FALSE(validar_atalho(recusado)) << recusado;
}

}  // namespace
}  // namespace vozelo::hotkey
