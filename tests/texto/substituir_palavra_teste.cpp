#include "texto/substituir_palavra.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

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


// The lookup against what it replaces: each pair in turn through `substituir_palavra_ate`, one pass each.
std::string um_par_por_vez(std::string texto, const std::vector<Par>& pares, std::size_t limite) {
  for (const Par& p : pares)
    if (auto novo = substituir_palavra_ate(texto, p.termo, p.troca, limite)) texto = std::move(*novo);
  return texto;
}

TEST(Substituicoes, TabelaDeUmParPorVez) {
  struct CasoDeLista {
    const char* texto;
    std::vector<Par> pares;
    const char* esperado;
  };
  const std::vector<CasoDeLista> casos{
      {"manda no zap", {{"zap", "whats"}, {"whats", "WhatsApp"}}, "manda no WhatsApp"},    // a chain
      {"manda no zap", {{"whats", "WhatsApp"}, {"zap", "whats"}}, "manda no whats"},       // order counts
      {"a b c", {{"b c", "Y"}, {"a b", "X"}}, "a Y"},                                       // the earlier pair wins
      {"a b c", {{"a b", "X"}, {"b c", "Y"}}, "X c"},
      {"São Paulo e SÃO PAULO", {{" são paulo ", "SP"}}, "SP e SP"},
      {"zapzap (zap), zap2", {{"zap", "W"}}, "zapzap (W), zap2"},
      {"x", {{"", "nada"}, {"  ", "nada"}, {"x", ""}}, ""},
      {"a a a", {{"a", "bb"}, {"bb", "c"}}, "c c c"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Substituicoes(c.pares).aplicar(c.texto, 1 << 20), c.esperado) << c.texto;
    EXPECT_EQ(um_par_por_vez(c.texto, c.pares, 1 << 20), c.esperado) << c.texto;
  }
  EXPECT_EQ(Substituicoes({{"a", "bb"}, {"bb", "c"}}).aplicar("a a a", 7), "a a a");  // past the limit: skipped
}

// Random texts and lists built from pieces that meet at every kind of boundary: accents and their upper
// case, a character whose lower case is two, letters glued to digits, punctuation, line breaks, an
// ill-formed byte; replacements that hold other pairs' terms (chains) and blank or padded terms.
TEST(Substituicoes, IgualAUmParPorVezEmTextosAleatorios) {
  const std::vector<std::string> palavras{"zap", "Zap", "ZAP", "são", "São", "SÃO", "paulo", "Paulo", "é", "É",
                                          "ação", "AÇÃO", "a", "aa", "A", "b", "İ", "i\xCC\x87", "ß", "x2", "2",
                                          "σ", "Σ", "git", "hub", "github", "\xFF", "ñ", "Ñ"};
  const std::vector<std::string> juntas{" ", " ", " ", "  ", ", ", ".", "(", ")", "-", "\n", "\xE2\x80\x94",
                                        "'", "", "\t", "\xC2\xA0"};
  std::mt19937 sorte(20261217);
  const auto um = [&](const auto& v) -> const std::string& { return v[sorte() % v.size()]; };
  const auto frase = [&](std::size_t maximo, bool nas_pontas) {
    std::string s = nas_pontas && sorte() % 4 == 0 ? um(juntas) : "";
    const std::size_t n = 1 + sorte() % maximo;
    for (std::size_t k = 0; k < n; ++k) s += (k ? um(juntas) : "") + um(palavras);
    if (nas_pontas && sorte() % 4 == 0) s += um(juntas);
    return s;
  };
  for (int rodada = 0; rodada < 3000; ++rodada) {
    std::vector<Par> pares(sorte() % 30);
    for (Par& p : pares) {
      p.termo = sorte() % 20 == 0 ? std::string(sorte() % 3, ' ') : frase(3, true);
      p.troca = sorte() % 6 == 0 ? "" : frase(3, true);
    }
    const std::string texto = sorte() % 30 == 0 ? "" : frase(25, true);
    const std::size_t limite = sorte() % 5 == 0 ? texto.size() + sorte() % 40 : std::size_t{1} << 20;
    ASSERT_EQ(Substituicoes(pares).aplicar(texto, limite), um_par_por_vez(texto, pares, limite))
        << "rodada " << rodada << ": " << texto;
  }
}
}  // namespace
}  // namespace vozelo::texto
