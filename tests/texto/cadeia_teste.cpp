/*
 * Tables that fix how dictated text is cleaned before use. Three steps are checked alone, quotes,
 * dashes and spacing, and then limpar_texto_ditado, which chains them. Word replacement is
 * separate and has its own table. The functions take text and return text, so each row stands by
 * itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "texto/cadeia.hpp"

namespace vozelo::texto {
namespace {

struct CasoDaCadeia {
  std::string entrada, saida;
};

TEST(TirarAspas, Tabela) {
  // One outer pair is removed, and only if it matches and the same mark does not appear inside.
  // Outer white space goes even when there are no quotes.
  const std::vector<CasoDaCadeia> casos{
      {"\"Olá, tudo bem?\"", "Olá, tudo bem?"},
      {"\u201COlá\u201D", "Olá"},
      {"'ok'", "ok"},
      {"`cmd`", "cmd"},
      {"\"ele disse \"sim\" ontem\"", "\"ele disse \"sim\" ontem\""},
      {"'\"oi\"'", "\"oi\""},
      {"\"\"", ""},
      {"\"", "\""},
      {"  \" texto \"  ", "texto"},
      {"\u201Cabre e fecha\u201C", "\u201Cabre e fecha\u201C"},
      {"sem aspas ", "sem aspas"},
  };
  for (const auto& c : casos) EXPECT_EQ(tirar_aspas(c.entrada), c.saida) << c.entrada;
}

TEST(TrocarTravessoes, Tabela) {
  // A dash becomes a comma only with white space on both sides; otherwise it becomes a hyphen.
  // Plain spaces before it are dropped, but tabs and line breaks stay, as do the spaces after it.
  const std::vector<CasoDaCadeia> casos{
      {"2010\u20132020", "2010-2020"},
      {"\u2014 começo", "- começo"},
      {"fim \u2014", "fim -"},
      {"isso  \u2014  aquilo", "isso,  aquilo"},
      {"linha\n\u2014 item", "linha\n, item"},
      {"a\u2014b", "a-b"},
      {"a\t\u2013\tb", "a\t,\tb"},
  };
  for (const auto& c : casos) EXPECT_EQ(trocar_travessoes(c.entrada), c.saida) << c.entrada;
}

TEST(AjustarEspacos, Tabela) {
  // Only plain spaces are touched, not tabs or no-break spaces. A space before \r\n stays because
  // \r, not \n, follows it.
  const std::vector<CasoDaCadeia> casos{
      {"Olá , mundo !", "Olá, mundo!"},
      {"a   b", "a b"},
      {"palavra   \nnova", "palavra\nnova"},
      {"a\t, b", "a\t, b"},
      {"a\u00A0. b", "a\u00A0. b"},
      {"fim   ", "fim"},
      {"  começo", "começo"},
      {"x ; y : z ?", "x; y: z?"},
      {"a \r\n b", "a \r\n b"},
  };
  for (const auto& c : casos) EXPECT_EQ(ajustar_espacos(c.entrada), c.saida) << c.entrada;
}

TEST(LimparTextoDitado, CadeiaInteira) {
  // Dashes must be handled before spacing: the second row first becomes "isso,  aquilo", and the
  // double space is then collapsed.
  const std::vector<CasoDaCadeia> casos{
      {"Bom dia \u2014 tudo bem ?", "Bom dia, tudo bem?"},
      {"isso  \u2014  aquilo", "isso, aquilo"},
      {"\"Olá , mundo !\"", "Olá, mundo!"},
      {"", ""},
      {"   ", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(limpar_texto_ditado(c.entrada), c.saida) << c.entrada;
}

struct CasoDeTroca {
  std::string texto, termo, substituto, saida;
};

TEST(SubstituirPalavra, Tabela) {
  // Matching ignores case, accented letters included, and needs a word boundary on both sides;
  // letters and digits both prevent one. The scan goes left to right without rereading what it
  // inserted, so zap can become "zap zap" without looping. The term is trimmed, and an empty one
  // changes nothing.
  const std::vector<CasoDeTroca> casos{
      {"manda no Zap agora", "zap", "WhatsApp", "manda no WhatsApp agora"},
      {"zapzap", "zap", "WhatsApp", "zapzap"},
      {"zap2", "zap", "WhatsApp", "zap2"},
      {"zap,", "zap", "WhatsApp", "WhatsApp,"},
      {"(zap)", "zap", "WhatsApp", "(WhatsApp)"},
      {"manda no zap", " zap ", "WhatsApp", "manda no WhatsApp"},
      {"manda no zap", "", "WhatsApp", "manda no zap"},
      {"manda no zap", "  ", "WhatsApp", "manda no zap"},
      {"manda no zap agora", "zap", "", "manda no  agora"},
      {"fui a são paulo e SÃO PAULO", "São Paulo", "SP", "fui a SP e SP"},
      {"açaí", "aç", "x", "açaí"},
      {"zap zap zap", "zap zap", "Z", "Z zap"},
      {"zap", "zap", "zap zap", "zap zap"},
      {"ÉPICO épico", "épico", "ótimo", "ótimo ótimo"},
      {"z", "zap", "x", "z"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(substituir_palavra(c.texto, c.termo, c.substituto), c.saida) << c.texto << " / " << c.termo;
}

}  // namespace
}  // namespace vozelo::texto
