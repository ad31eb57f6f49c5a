// The dispatcher: name matching, argument decoding texts, the answer of sync and task commands, and the
// registration checks. The cases in casos_do_despacho.json are shared with the dispatch host's test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apoio/arquivos.hpp"
#include "base/json.hpp"
#include "apoio/despachante_do_app.hpp"
#include "app/comandos.hpp"
#include "lib/config.hpp"
#include "lib/despacho.hpp"
#include "apoio/mundo_do_app.hpp"
#include "plataforma/teste/agendador_manual.hpp"

namespace vozelo::lib {
namespace {

using base::json::Valor;

// The folder of the sources comes from the environment. Without it, the test has to be run from
// that folder.
std::string pasta_das_fontes() {
  const char* v = std::getenv("VOZELO_FONTES");
  return v ? v : ".";
}

// Stand-in handlers for the commands whose own areas are not wired in this test: they only show what the
// dispatcher decoded, so the argument rules can be checked on every kind.
void registrar_substitutos(Despachante& d) {
  const auto se_livre = [&](std::string_view nome, auto f) {
    if (!d.registrado(nome)) d.registrar_comando(nome, f);
  };
  se_livre("tocar_som", [](const std::string&) {});
  se_livre("anota_no_diario", [](const std::string&) {});
  se_livre("salvar_config", [](Config) {});
  se_livre("copiar", [](const std::string&) {});
  se_livre("mic_teste", [](bool) {});
  se_livre("corrigir_ditado", [](std::size_t, const std::string&, const std::string&) { return true; });
  se_livre("barra_pintou", [](std::uint32_t) {});
  // The answer shows whether the optional number arrived: its value, or an empty one if it was
  // absent.
  se_livre("feedback_enviar", [](std::optional<std::uint8_t> nota, const std::string&, const std::string&) {
    Valor v = base::json::Objeto{};
    v.por("nota", nota ? Valor(static_cast<unsigned>(*nota)) : Valor());
    return v;
  });
  se_livre("admin_painel", [](bool, std::int32_t dias, std::optional<std::string> busca) {
    Valor v = base::json::Objeto{};
    v.por("busca", busca ? Valor(*busca) : Valor());
    v.por("dias", Valor(dias));
    return v;
  });
  // Gives both outcomes of a task from one handler: an empty first text is refused, any other
  // comes back as it was.
  se_livre("o_que_aprendi", [](const std::string& antes, const std::string&) -> std::expected<std::string, std::string> {
    if (antes.empty()) return std::unexpected("nada para aprender");
    return antes;
  });
}

// Collects answers in order of arrival. The responder keeps a pointer to this box, so the box must
// outlive each task that may still answer.
struct Caixa {
  std::vector<Resposta> respostas;
  Responder responder() {
    return [this](Resposta r) { respostas.push_back(std::move(r)); };
  }
};

class DespachoTeste : public ::testing::Test {
 protected:
  DespachoTeste() : despachante_(agendador_, [this] { return mundo_.app.ler_estado(); }, &mundo_.app) {
    mundo_.com_estado();
    app::registrar_comandos_do_nucleo(despachante_);
    registrar_substitutos(despachante_);
  }

  // Dispatches and runs whatever task it started; the one answer.
  Resposta chamar(std::string nome, Valor args) {
    Caixa caixa;
    despachante_.despachar({std::move(nome), std::move(args), false, caixa.responder()});
    // A sync command has answered by now; a task answers only when the scheduler runs it. After
    // this line both kinds look the same to the caller.
    agendador_.rodar_prontas();
    EXPECT_EQ(caixa.respostas.size(), 1u);
    // EXPECT does not stop the test, so an empty box needs an answer of its own here: front() on
    // an empty vector is undefined.
    return caixa.respostas.empty() ? Resposta(std::unexpected("sem resposta")) : caixa.respostas.front();
  }

  // The dispatcher is built from the two members above it, so it has to be declared last. It is
  // then also destroyed first.
  teste::MundoDoApp mundo_;
  plataforma::teste::AgendadorManual agendador_;
  teste::DespachanteDoApp despachante_;
};

TEST_F(DespachoTeste, CasosCompartilhados) {
  const auto casos = base::json::ler(vozelo::teste::ler(pasta_das_fontes() + "/tests/lib/casos_do_despacho.json"));
  ASSERT_TRUE(casos.has_value()) << casos.error();
  ASSERT_NE(casos->lista(), nullptr);
  // Each case has a name, a command and its arguments, and either "erro" or "ok". The expected
  // value is compared in compact form, so the spacing in the file does not matter.
  for (const Valor& caso : *casos->lista()) {
    const std::string nome = *caso.membro("nome")->texto();
    const Resposta r = chamar(*caso.membro("cmd")->texto(), *caso.membro("args"));
    if (const Valor* erro = caso.membro("erro")) {
      ASSERT_FALSE(r.has_value()) << nome << ": " << *r;
      EXPECT_EQ(r.error(), *erro->texto()) << nome;
    } else {
      ASSERT_TRUE(r.has_value()) << nome << ": " << r.error();
      EXPECT_EQ(*r, base::json::compacto(*caso.membro("ok"))) << nome;
    }
  }
}

TEST_F(DespachoTeste, TabelaTemNoventaESeisNomesDistintos) {
  std::set<std::string_view> nomes;
  std::size_t tarefas = 0;
  for (const Comando& c : tabela_de_comandos()) {
    nomes.insert(c.nome);
    // The index must be the command's place in the table, here worked out as the distance from its
    // first entry.
    EXPECT_EQ(indice_do_comando(c.nome), static_cast<std::size_t>(&c - tabela_de_comandos().data()));
    tarefas += c.execucao == Execucao::tarefa;
  }
  // A set drops repeated names, so a duplicate in the table would make this smaller. Both counts
  // have to be changed together with the table.
  EXPECT_EQ(nomes.size(), 96u);
  EXPECT_EQ(tarefas, 25u);
}

TEST_F(DespachoTeste, NomeDaTabelaSemManipuladorRespondeComoDesconhecido) {
  Caixa caixa;
  // False says that no handler took the call. The caller still gets exactly one answer, so it is
  // not left waiting.
  EXPECT_FALSE(despachante_.despachar({"conta_estado", base::json::Objeto{}, false, caixa.responder()}));
  ASSERT_EQ(caixa.respostas.size(), 1u);
  EXPECT_EQ(caixa.respostas[0].error(), "Command conta_estado not found");
  // A task command without a handler answers at once too, without starting a task.
  EXPECT_FALSE(despachante_.despachar({"novidades", base::json::Objeto{}, false, caixa.responder()}));
  EXPECT_EQ(agendador_.prontas(), 0u);
  EXPECT_EQ(caixa.respostas.at(1).error(), "Command novidades not found");
}

TEST_F(DespachoTeste, CargaEmBytesRecusaPelaChave) {
  Caixa caixa;
  // The refusal names the first argument the command asks for, because that is where decoding
  // meets the bytes.
  despachante_.despachar({"tocar_som", Valor(), true, caixa.responder()});
  EXPECT_EQ(caixa.respostas.at(0).error(),
            "invalid args `nome` for command `tocar_som`: command tocar_som expected a value for key nome but the "
            "IPC call used a bytes payload");
}

TEST_F(DespachoTeste, TarefasRespondemForaDeOrdemEDepoisDeUmaSincrona) {
  Caixa caixa;
  Valor a = base::json::Objeto{};
  a.por("antes", "primeira").por("depois", "x");
  Valor b = base::json::Objeto{};
  b.por("antes", "").por("depois", "y");
  EXPECT_TRUE(despachante_.despachar({"o_que_aprendi", a, false, caixa.responder()}));
  EXPECT_TRUE(despachante_.despachar({"o_que_aprendi", b, false, caixa.responder()}));
  EXPECT_TRUE(caixa.respostas.empty());  // handed to tasks, not answered yet
  EXPECT_TRUE(despachante_.despachar({"listar_ancoras", base::json::Objeto{}, false, caixa.responder()}));
  ASSERT_EQ(caixa.respostas.size(), 1u);  // the sync one answered before returning
  ASSERT_EQ(agendador_.prontas(), 2u);
  // The later task is run first, so that index 0 still points to the other one. The answers then
  // arrive as the refusal of b, followed by the result of a.
  agendador_.rodar_pronta(1);
  agendador_.rodar_pronta(0);
  ASSERT_EQ(caixa.respostas.size(), 3u);
  EXPECT_EQ(caixa.respostas[1].error(), "nada para aprender");
  EXPECT_EQ(*caixa.respostas[2], "\"primeira\"");
}

TEST_F(DespachoTeste, EstadoAusenteRecusaAntesDosArgumentos) {
  plataforma::teste::AgendadorManual agendador;
  // This provider has no state to give, so a command that asks for it is refused before its
  // handler runs.
  teste::DespachanteDoApp d(agendador, [] { return nullptr; });
  d.registrar_comando("ler_config", [](nucleo::AppState&) {});
  Caixa caixa;
  d.despachar({"ler_config", base::json::Objeto{}, false, caixa.responder()});
  EXPECT_EQ(caixa.respostas.at(0).error(),
            "state not managed for field `state` on command `ler_config`. You must call `.manage()` before using "
            "this command");
}

// Supplied values are found by type; a chained provider answers its own base's absence first.
TEST_F(DespachoTeste, ValoresFornecidosPorTipo) {
  struct Loja {
    int chamadas = 0;
  };
  struct Caixote {
    Loja* loja = nullptr;
  };
  plataforma::teste::AgendadorManual agendador;
  Despachante d(agendador);
  Caixote caixote;
  Loja loja;
  Caixote* visivel = nullptr;
  d.fornecer<Caixote>("caixote", [&] { return visivel; });
  // The second value is reached through the first: its provider asks for a Caixote, so the
  // dispatcher has to find that one before it can call this function.
  d.fornecer<Loja>("loja", [](Caixote& c) { return c.loja; });
  d.registrar_comando("novo_id_de_estilo", [](Caixote&, Loja& l, const std::string& nome) {
    ++l.chamadas;
    return nome;
  });
  const auto ausente = [](std::string_view campo) {
    return fmt::format("state not managed for field `{}` on command `novo_id_de_estilo`. You must call "
                       "`.manage()` before using this command",
                       campo);
  };
  struct Caso {
    bool com_caixote;
    bool com_loja;
    Resposta esperada;
  };
  // In the first case the Loja is set but cannot be reached, so the message names the Caixote. In
  // the second the Caixote is found and only the Loja is missing.
  const Caso casos[] = {
      {false, true, std::unexpected(ausente("caixote"))},
      {true, false, std::unexpected(ausente("loja"))},
      {true, true, Resposta("\"a\"")},
  };
  for (const Caso& c : casos) {
    // The providers run again for each call, so changing these pointers is enough and nothing is
    // registered anew.
    visivel = c.com_caixote ? &caixote : nullptr;
    caixote.loja = c.com_loja ? &loja : nullptr;
    Caixa caixa;
    d.despachar({"novo_id_de_estilo", *base::json::ler(R"({"nome":"a"})"), false, caixa.responder()});
    EXPECT_EQ(caixa.respostas.at(0), c.esperada) << c.com_caixote << c.com_loja;
  }
  // The handler ran in the third case only; a missing value stops the call before it.
  EXPECT_EQ(loja.chamadas, 1);
  // Absence answers before the payload is read.
  visivel = nullptr;
  Caixa caixa;
  // The payload has no "nome" either, which would be an error of its own. The missing value is the
  // one reported.
  d.despachar({"novo_id_de_estilo", base::json::Objeto{}, false, caixa.responder()});
  EXPECT_EQ(caixa.respostas.at(0), Resposta(std::unexpected(ausente("caixote"))));
}

TEST_F(DespachoTeste, ExcecaoDoManipuladorViraRecusa) {
  plataforma::teste::AgendadorManual agendador;
  teste::DespachanteDoApp d(agendador, [] { return nullptr; });
  d.registrar_comando("listar_modos", []() -> Valor { throw std::runtime_error("quebrou"); });
  Caixa caixa;
  // True, because a handler was found and took the call. Its exception becomes the refusal, with
  // the command's name and the exception's text.
  EXPECT_TRUE(d.despachar({"listar_modos", base::json::Objeto{}, false, caixa.responder()}));
  EXPECT_EQ(caixa.respostas.at(0).error(), "erro interno no comando listar_modos: quebrou");
}

// A handler that takes the call itself learns the calling window, and one that takes its answer gives it later,
// once, sync or task alike; what it returned is then not sent.
TEST_F(DespachoTeste, PedidoDaAJanelaEARespostaAdiada) {
  plataforma::teste::AgendadorManual agendador;
  teste::DespachanteDoApp d(agendador, [] { return nullptr; });
  std::vector<Responder> adiadas;
  d.registrar_comando("listar_modos", [&](Pedido& p) -> std::expected<std::string, std::string> {
    // Only the call from "barra" puts its answer off, so the "barra" returned on the next line is
    // dropped. The call from "main" is answered by its returned text.
    if (p.janela() == "barra") adiadas.push_back(p.adiar());
    return p.janela();
  });
  d.registrar_comando("notepad_abrir", [&](Pedido& p) { adiadas.push_back(p.adiar()); });
  Caixa caixa;
  d.despachar({"listar_modos", base::json::Objeto{}, false, caixa.responder(), "main"});
  d.despachar({"listar_modos", base::json::Objeto{}, false, caixa.responder(), "barra"});
  d.despachar({"notepad_abrir", base::json::Objeto{}, false, caixa.responder(), "main"});
  // The task runs only here, so its responder is the second in the list, after the one from
  // "barra".
  agendador.rodar_prontas();
  ASSERT_EQ(caixa.respostas.size(), 1u);
  EXPECT_EQ(*caixa.respostas[0], "\"main\"");
  ASSERT_EQ(adiadas.size(), 2u);
  // The responders are used in reverse order, to show that each still belongs to its own call. The
  // text is sent as it is, already JSON: true arrives without quotes.
  adiadas[1](std::string("true"));
  adiadas[0](std::unexpected(std::string("depois")));
  ASSERT_EQ(caixa.respostas.size(), 3u);
  EXPECT_EQ(*caixa.respostas[1], "true");
  EXPECT_EQ(caixa.respostas[2].error(), "depois");
}

using DespachoMorteTeste = DespachoTeste;

TEST_F(DespachoMorteTeste, RegistroQueNaoCasaComATabelaParaOPrograma) {
  // In this style GoogleTest starts the test program again for each death check, so threads
  // already running in this process do no harm.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  plataforma::teste::AgendadorManual agendador;
  teste::DespachanteDoApp d(agendador, [] { return nullptr; });
  // Four registrations that must end the program: a wrong parameter type, a missing parameter, a
  // name outside the table and, last, a name already taken. The pattern looks for the command's
  // name in the error output.
  EXPECT_DEATH(d.registrar_comando("tocar_som", [](bool) {}), "tocar_som");
  EXPECT_DEATH(d.registrar_comando("tocar_som", [] {}), "tocar_som");
  EXPECT_DEATH(d.registrar_comando("comando_novo", [] {}), "comando_novo");
  // The failed attempts died in child processes, so this dispatcher still has the name free.
  d.registrar_comando("tocar_som", [](const std::string&) {});
  EXPECT_DEATH(d.registrar_comando("tocar_som", [](const std::string&) {}), "tocar_som");
}

TEST_F(DespachoMorteTeste, ValorSemQuemOFornecaParaOPrograma) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Loja {};
  struct Outra {};
  plataforma::teste::AgendadorManual agendador;
  Despachante d(agendador);
  // What a handler or a provider asks for has to be supplied before it is registered, so the order
  // of setup matters. The mistake shows at start-up, not at the first call.
  EXPECT_DEATH(d.registrar_comando("listar_modos", [](Loja&) {}), "listar_modos");
  EXPECT_DEATH(d.fornecer<Outra>("outra", [](Loja&) -> Outra* { return nullptr; }), "outra");
  // Returning null is fine at registration. It means absence, and that is answered call by call;
  // only a second provider for the same type ends the program.
  d.fornecer<Loja>("loja", []() -> Loja* { return nullptr; });
  EXPECT_DEATH(d.fornecer<Loja>("loja", []() -> Loja* { return nullptr; }), "loja");
}

}  // namespace
}  // namespace vozelo::lib
