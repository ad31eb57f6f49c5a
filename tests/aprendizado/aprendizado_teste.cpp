/*
 * Checks how a user's edit of a text becomes a short writing rule. vale_aprender decides whether
 * the two versions are worth comparing; o_que_aprendi then gets a token, sends both versions in
 * one request and passes the reply through extrair_regra. Token and request are callbacks, so the
 * last test scripts them with local variables and needs no network.
 */
#include "aprendizado/aprendizado.hpp"

#include <gtest/gtest.h>

namespace vozelo::aprendizado {
namespace {

namespace json = base::json;

// n counts copies of letra, not bytes: 25 copies of "é" make 25 characters in 50 bytes.
std::string n_letras(std::size_t n, const char* letra = "a") {
  std::string s;
  for (std::size_t k = 0; k < n; ++k) s += letra;
  return s;
}

TEST(ValeAprender, Casos) {
  struct Caso {
    std::string antes, depois;
    bool vale;
  };
  // The rows bracket two limits: 24 characters are too few and 25 enough, and the shorter text
  // must be at least 0.35 of the longer, whichever side it is on.
  const Caso casos[] = {
      {n_letras(24), n_letras(23) + "b", false},
      {n_letras(25), n_letras(24) + "b", true},
      {"  " + n_letras(25) + " ", n_letras(25), false},  // equal once trimmed
      {n_letras(25, "é"), n_letras(24, "é") + "e", true},  // characters, not bytes
      {n_letras(40), n_letras(14, "b"), true},              // 14/40 = 0.35 exactly
      {n_letras(40), n_letras(13, "b"), false},
      {n_letras(40), n_letras(114, "b"), true},             // 0.3509
      {n_letras(40), n_letras(115, "b"), false},            // 0.3478
      {n_letras(40), "", false},
      {"", n_letras(40), false},
  };
  for (const Caso& c : casos) EXPECT_EQ(vale_aprender(c.antes, c.depois), c.vale) << c.antes << " -> " << c.depois;
}

TEST(ExtrairRegra, Casos) {
  const std::string de120 = n_letras(120), de121 = n_letras(121);
  // The prefix must open the reply, in any letter case, and the first non-blank line after it is
  // the rule. A rule of 121 characters is refused whole, not cut to 120. In the row ending in a
  // period the closing quote stays, since it is not the last character.
  const std::pair<std::string, std::optional<std::string>> casos[] = {
      {"FORMA: Use pra em vez de para", "Use pra em vez de para"},
      {"  forma:   nunca use girias  ", "nunca use girias"},
      {"FoRmA: misto", "misto"},
      {"FORMA:\n\nregra na linha seguinte\noutra linha", "regra na linha seguinte"},
      {"FORMA: primeira\r\nsegunda", "primeira"},
      {"FORMA:   \n \t ", std::nullopt},
      {"FORMA:", std::nullopt},
      {"FORMA: \"'`entre aspas`'\"", "entre aspas"},
      {"FORMA: 'com ponto'.", "com ponto'."},
      {"FORMA: \"\"", std::nullopt},
      {"FORMA: " + de120, de120},
      {"FORMA: " + de121, std::nullopt},
      {"Resposta: FORMA: regra", std::nullopt},
      {"FORM regra", std::nullopt},
  };
  for (const auto& [resposta, regra] : casos) EXPECT_EQ(extrair_regra(resposta), regra) << resposta;
  EXPECT_EQ(tirar_aspas("``'x'\""), "x");
}

TEST(OQueAprendi, PedidoEnviadoERespostas) {
  struct Pedido {
    std::string token, texto, tipo;
  };
  std::vector<Pedido> pedidos;
  // The callbacks capture resposta and token by reference, so reassigning either one changes what
  // the next call meets.
  std::expected<std::string, std::string> resposta = "FORMA: 'Escreva você, nunca tu'";
  const PedirTransformacao pedir = [&](std::string_view token, std::string_view texto, std::string_view tipo) {
    pedidos.push_back({std::string(token), std::string(texto), std::string(tipo)});
    return resposta;
  };
  std::optional<std::string> token = "tok-1";
  const TokenValido valido = [&] { return token; };
  const std::string antes = "  tu vai chegar que horas amanha cedo?  ";
  const std::string depois = "\nvocê vai chegar que horas amanhã cedo? ";

  EXPECT_EQ(o_que_aprendi(antes, depois, valido, pedir), json::Valor("Escreva você, nunca tu"));
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].token, "tok-1");
  EXPECT_EQ(pedidos[0].tipo, "aprender");
  EXPECT_EQ(pedidos[0].texto,
            "ANTES:\ntu vai chegar que horas amanha cedo?\n\nDEPOIS:\nvocê vai chegar que horas amanhã cedo?");

  resposta = "sem forma nenhuma";
  // A reply without a rule and a server error both give an empty value, but both requests were
  // sent, which takes the count from 1 to 3.
  EXPECT_EQ(o_que_aprendi(antes, depois, valido, pedir), json::Valor());
  resposta = std::unexpected("o servidor recusou (500 Internal Server Error)");
  EXPECT_EQ(o_que_aprendi(antes, depois, valido, pedir), json::Valor());
  EXPECT_EQ(pedidos.size(), 3u);

  EXPECT_EQ(o_que_aprendi("curto", "curtinho", valido, pedir), json::Valor());  // not worth asking
  token.reset();
  EXPECT_EQ(o_que_aprendi(antes, depois, valido, pedir), json::Valor());  // signed out
  EXPECT_EQ(pedidos.size(), 3u);
}

}  // namespace
}  // namespace vozelo::aprendizado
