// `o_que_aprendi` through the real dispatcher, with the kept session's token, against the stand-in.
#include <gtest/gtest.h>

#include "ambiente.hpp"
#include "apoio/despachante_do_app.hpp"
#include "aprendizado/aprendizado.hpp"
#include "base/canal.hpp"
#include "base/tarefas.hpp"
#include "lib/despacho.hpp"
#include "nucleo/estado.hpp"

namespace vozelo {
namespace {

// Checks when the command asks the server and what it makes of the answer: a rule, null, or a
// failure text. Painel joins the test account, the application state, the tasks and the
// dispatcher; chamar() makes one call and waits for its answer, and pedidos() counts the requests
// that reached the server.
constexpr const char* kCorrecao =
    R"({"antes":"a gente vai ver isso amanha cedo","depois":"Nós vamos ver isso amanhã cedo."})";

struct Painel {
  teste::AmbienteDoBackend ambiente;
  nucleo::AppState estado{ambiente.pasta / "dados"};
  base::Tarefas tarefas{2, 1};
  teste::DespachanteDoApp despachante{tarefas, [this] { return &estado; }};

  explicit Painel(bool com_backend = true) {
    // The deleter does nothing because `ambiente` keeps ownership; it is declared before `estado`,
    // so the account outlives this pointer.
    if (com_backend) estado.conta = std::shared_ptr<conta::Conta>(ambiente.conta.get(), [](conta::Conta*) {});
    aprendizado::registrar_comandos(despachante);
  }
  std::string chamar(std::string argumentos) {
    base::Resposta<lib::Resposta> r;
    // The responder holds a reference to the local `r`, so the wait below must finish before this
    // function returns. `argumentos` must be valid JSON, as the parse result is dereferenced
    // unchecked.
    despachante.despachar({"o_que_aprendi", *base::json::ler(argumentos), false,
                           [&r](lib::Resposta x) { r.responder(std::move(x)); }});
    auto v = *r.esperar();
    // A success is JSON text, so a rule comes back with its quotes on; the "falha: " prefix keeps
    // an error from passing for one.
    return v ? *v : "falha: " + v.error();
  }
  std::size_t pedidos() { return ambiente.servidor.pedidos_a("POST", "/functions/v1/transformar").size(); }
};

TEST(OQueAprendi, PerguntaComOTokenDaSessaoEDevolveARegra) {
  Painel p;
  const conta::Sessao s = p.ambiente.entrar_como("ana@exemplo.com");
  // The lowercase mark, the line break, the inner quotes and the trailing spaces must all be gone
  // from the rule; the quotes expected below are those of the JSON string.
  p.ambiente.servidor.programar("POST", "/functions/v1/transformar",
                                {200, R"({"texto":"forma:\n  \"Escreva nós em vez de a gente\"  "})"});
  EXPECT_EQ(p.chamar(kCorrecao), R"("Escreva nós em vez de a gente")");
  const auto enviados = p.ambiente.servidor.pedidos_a("POST", "/functions/v1/transformar");
  ASSERT_EQ(enviados.size(), 1u);
  ASSERT_NE(enviados[0].cabecalho("authorization"), nullptr);
  EXPECT_EQ(*enviados[0].cabecalho("authorization"), "Bearer " + s.access_token);
  const auto corpo = base::json::ler(enviados[0].corpo);
  ASSERT_TRUE(corpo);
  EXPECT_EQ(base::json::compacto(*corpo),
            R"({"texto":"ANTES:\na gente vai ver isso amanha cedo\n\nDEPOIS:\nNós vamos ver isso amanhã cedo.","tipo":"aprender"})");
}

TEST(OQueAprendi, SemRegraOuSemPerguntaRespondeNulo) {
  struct Caso {
    const char* nome;
    bool com_backend, entrar;
    int status;
    const char* corpo;
    const char* argumentos;
    std::size_t pedidos;
  };
  const Caso casos[] = {
      {"fora da forma", true, true, 200, R"({"texto":"Nada a aprender aqui"})", kCorrecao, 1},
      {"servidor recusa", true, true, 500, R"({"message":"x"})", kCorrecao, 1},
      {"antes curto demais", true, true, 200, R"({"texto":"FORMA: x"})", R"({"antes":"curto","depois":"Curto."})", 0},
      {"ninguem entrou", true, false, 200, R"({"texto":"FORMA: x"})", kCorrecao, 0},
      {"sem backend", false, false, 200, R"({"texto":"FORMA: x"})", kCorrecao, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Painel p(c.com_backend);
    if (c.entrar) p.ambiente.entrar_como("ana@exemplo.com");
    // Programmed even where no request is expected: a command that asked anyway would get "FORMA:
    // x" there, and the request count would show it.
    p.ambiente.servidor.programar("POST", "/functions/v1/transformar", {c.status, c.corpo});
    EXPECT_EQ(p.chamar(c.argumentos), "null");
    EXPECT_EQ(p.pedidos(), c.pedidos);
  }
}

TEST(OQueAprendi, ArgumentoQueFaltaERecusadoPeloDespachante) {
  Painel p;
  EXPECT_TRUE(p.chamar(R"({"antes":"x"})").starts_with("falha: invalid args `depois`")) << p.chamar(R"({"antes":"x"})");
}

}  // namespace
}  // namespace vozelo
