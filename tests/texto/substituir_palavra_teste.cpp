#include "texto/substituir_palavra.hpp"

#include <gtest/gtest.h>

namespace vozelo::texto {
namespace {

struct Caso {
  const char* texto;
  const char* termo;
  const char* troca;
  const char* esperado;
};

TEST(SubstituirPalavra, PalavrasInteirasSemCaixa) {
  const Caso casos[] = {
      {"manda no Zap agora", "zap", "WhatsApp", "manda no WhatsApp agora"},
      {"zapzap", "zap", "WhatsApp", "zapzap"},
      {"zap2", "zap", "WhatsApp", "zap2"},
      {"zap,", "zap", "WhatsApp", "WhatsApp,"},
      {"(zap)", "zap", "WhatsApp", "(WhatsApp)"},
      {"manda no zap", " zap ", "WhatsApp", "manda no WhatsApp"},
      {"manda no zap", "   ", "WhatsApp", "manda no zap"},
      {"manda no zap", "", "WhatsApp", "manda no zap"},
      {"tira o zap daqui", "zap", "", "tira o  daqui"},
      {"fui a são paulo e SÃO PAULO", "São Paulo", "SP", "fui a SP e SP"},
      {"ézap zapé", "zap", "X", "ézap zapé"},  // accented letters are letters too
      {"zap zap", "zap", "zap zap", "zap zap zap zap"},  // the insertion is not searched again
      {"aaa", "aa", "b", "aaa"},
      {"aa aa", "aa", "b", "b b"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(substituir_palavra(c.texto, c.termo, c.troca), c.esperado) << c.texto << " / " << c.termo;
}

TEST(SubstituirPalavra, LimiteDesisteSemCrescerSemFim) {
  EXPECT_EQ(substituir_palavra_ate("a a a", "a", "bb", 8), std::optional<std::string>("bb bb bb"));
  EXPECT_EQ(substituir_palavra_ate("a a a", "a", "bb", 7), std::nullopt);
}

}  // namespace
}  // namespace vozelo::texto
