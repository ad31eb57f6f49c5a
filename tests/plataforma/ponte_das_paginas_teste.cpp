// The native half of the bridge's wire format matches what web/src/ponte.ts posts and unwraps.
#include <gtest/gtest.h>

#include "base/json.hpp"
#include "base/utf8.hpp"
#include "plataforma/ponte_das_paginas.hpp"

namespace vozelo::plataforma::ponte {
namespace {

TEST(PonteDasPaginas, LeOPedidoDaPagina) {
  const auto p = ler_pedido(R"({"cmd":"salvar_config","args":{"nova":{"tema":"claro"}}})");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->nome, "salvar_config");
  EXPECT_EQ(base::json::compacto(p->argumentos), R"({"nova":{"tema":"claro"}})");

  // `args` may be left out: the request then carries an empty object, so whoever reads it has a
  // value either way.
  const auto sem_args = ler_pedido(R"({"cmd":"front_montou"})");
  ASSERT_TRUE(sem_args);
  EXPECT_EQ(base::json::compacto(sem_args->argumentos), "{}");

  // Whatever the arguments are, the dispatcher judges them; the name is kept exactly as sent.
  const auto estranho = ler_pedido(R"({"cmd":"Ler_config ","args":[1]})");
  ASSERT_TRUE(estranho);
  EXPECT_EQ(estranho->nome, "Ler_config ");
  EXPECT_EQ(base::json::compacto(estranho->argumentos), "[1]");
}

TEST(PonteDasPaginas, MensagemTortaEhRecusada) {
  // Empty, not JSON, not an object, no `cmd`, a `cmd` that is no string, and a repeated `cmd`,
  // which is refused rather than one of the two being picked.
  for (const char* m : {"", "nada", "[]", R"({"args":{}})", R"({"cmd":5})", R"({"cmd":null})",
                        R"({"cmd":"a","cmd":"b"})"}) {
    const auto p = ler_pedido(m);
    ASSERT_FALSE(p) << m;
    EXPECT_FALSE(p.error().empty());
  }
}

// One byte past the largest message a page may post is refused before any reading, and a NUL never hides
// what follows it.
TEST(PonteDasPaginas, MensagemGrandeDemaisOuComNuloEhRecusada) {
  // `rabo` closes the string and both objects, so the message is well formed and only its size can
  // get it refused.
  const std::string cabeca = R"({"cmd":"perfil_salvar_foto","args":{"dados":")", rabo = "\"}}";
  const std::string alem = cabeca + std::string(kMaiorMensagem + 1 - cabeca.size() - rabo.size(), 'A') + rabo;
  ASSERT_EQ(alem.size(), kMaiorMensagem + 1);
  const auto grande = ler_pedido(alem);
  ASSERT_FALSE(grande);
  EXPECT_EQ(grande.error(), kTextoMensagemGrandeDemais);
  // The length 32 is 20 bytes of the first object, the NUL and 11 of the second; without it the
  // string would end at the NUL and be a valid request.
  const auto nulo = ler_pedido(std::string("{\"cmd\":\"ler_config\"}\0{\"cmd\":\"x\"}", 32));
  ASSERT_FALSE(nulo);
  EXPECT_NE(nulo.error().find("byte nulo"), std::string::npos) << nulo.error();
}

// On success the second argument is JSON already written and goes in as it is; on failure it is
// plain text, which the envelope has to quote and escape.
TEST(PonteDasPaginas, EnvelopeDaResposta) {
  EXPECT_EQ(envelope(true, "null"), R"({"ok":null})");
  EXPECT_EQ(envelope(true, R"({"tema":"claro"})"), R"({"ok":{"tema":"claro"}})");
  const std::string texto = "invalid args `nova` for command `salvar_config`: \"x\"\n✅ ação";
  const std::string e = envelope(false, texto);
  const auto lido = base::json::ler(e);
  ASSERT_TRUE(lido) << e;
  ASSERT_NE(lido->membro("erro"), nullptr);
  EXPECT_EQ(*lido->membro("erro")->texto(), texto);
}

// What a page is handed is ASCII and reads back as the same value, whatever characters it carried.
TEST(PonteDasPaginas, EmAsciiLeOMesmoValor) {
  struct Caso {
    std::string json, esperado;
  };
  // The emoji, U+1F600, is past what one 16-bit escape holds, so it takes a surrogate pair: less
  // 0x10000 it is 0xF600, whose upper bits give d83d and lower ten de00.
  const Caso casos[] = {
      {R"({"ok":{"tema":"claro"}})", R"({"ok":{"tema":"claro"}})"},
      {R"({"ok":"ação"})", R"({"ok":"a\u00e7\u00e3o"})"},
      {R"({"ok":"“Olá” — fim"})", R"({"ok":"\u201cOl\u00e1\u201d \u2014 fim"})"},
      {R"({"ok":"😀!"})", R"({"ok":"\ud83d\ude00!"})"},
      {"{\"erro\":\"a\xC3\"}", R"({"erro":"a\ufffd"})"},
  };
  for (const Caso& c : casos) {
    const std::string ascii = em_ascii(c.json);
    EXPECT_EQ(ascii, c.esperado) << c.json;
    const auto lido = base::json::ler(ascii);
    // The last case has a lone lead byte, which comes out as U+FFFD; the original is sanitised
    // first so that both sides hold that same character.
    const auto original = base::json::ler(base::utf8_saneado(c.json));
    ASSERT_TRUE(lido && original) << ascii;
    EXPECT_EQ(base::json::compacto(*lido), base::json::compacto(*original)) << c.json;
  }
  const std::string script = em_ascii(script_de_evento("vozelo:notas", R"([{"corpo":"<p>você</p>"}])"));
  EXPECT_EQ(script, R"(window.__vozelo_evento&&window.__vozelo_evento("vozelo:notas",[{"corpo":"<p>voc\u00ea</p>"}]);)");
}

TEST(PonteDasPaginas, ScriptDoEvento) {
  EXPECT_EQ(script_de_evento("vozelo:notas", R"([{"id":"1"}])"), R"(window.__vozelo_evento&&window.__vozelo_evento("vozelo:notas",[{"id":"1"}]);)");
  EXPECT_EQ(script_de_evento("vozelo:conta", "null"), R"(window.__vozelo_evento&&window.__vozelo_evento("vozelo:conta",null);)");
  // The name becomes a quoted literal, so its own quote is escaped; the payload is JSON and goes
  // in unquoted.
  EXPECT_EQ(script_de_evento("a\"b", "1"), R"(window.__vozelo_evento&&window.__vozelo_evento("a\"b",1);)");
}

}  // namespace
}  // namespace vozelo::plataforma::ponte
