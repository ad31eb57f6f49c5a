// The updater's page commands, through the windows' page-call handler as the program wires it: the check and
// install, the progress events, the restart that waits for a dictation, and the other names of the table.
#include <gtest/gtest.h>

#include "apoio/mundo_do_app.hpp"
#include "app/montagem_do_atualizador.hpp"
#include "lib/despacho.hpp"
#include "app/facilidades.hpp"
#include "app/inicio.hpp"
#include "apoio/despachante_do_app.hpp"
#include "plataforma/teste/atualizacao_de_teste.hpp"
#include "plataforma/teste/http_de_teste.hpp"

namespace vozelo::atualizacao {
namespace {

using plataforma::teste::SistemaDeAtualizacaoDeTeste;
using namespace std::chrono_literals;

// Each test builds its own Ponte, so installs, restarts and window events are counted from zero.
// Member order matters: `estado` and `despachante` are built from `w`, and the dispatcher's lambda
// holds `this`, so a Ponte must stay where it was built.
struct Ponte {
  teste::MundoDoApp w;
  nucleo::AppState& estado = w.com_estado();
  teste::DespachanteDoApp despachante{w.tarefas, [this] { return &estado; }, &w.app};
  std::shared_ptr<plataforma::teste::ClienteHttpDeTeste> http =
      std::make_shared<plataforma::teste::ClienteHttpDeTeste>();
  std::shared_ptr<SistemaDeAtualizacaoDeTeste> sistema = std::make_shared<SistemaDeAtualizacaoDeTeste>();
  // The same bytes sign the manifest and go into the configuration as the public key; change one
  // use and the other has to follow.
  std::vector<std::uint8_t> chave = std::vector<std::uint8_t>(32, 3);

  Ponte() {
    app::registrar_comandos(despachante);
    const std::string pacote = "pacote";
    // Size and digest are computed from `pacote` itself, so changing that text keeps the manifest
    // true but moves the 6 bytes the progress test expects.
    const std::string manifesto =
        escrever_manifesto({"0.2.0", "Novidades.", "https://site.invalid/p.tgz", pacote.size(),
                            escrever_hex(SistemaDeAtualizacaoDeTeste::resumo(pacote))});
    // The signature covers the exact manifest text, which is why the same string is both signed
    // and embedded.
    const std::string assinado =
        escrever_manifesto_assinado({manifesto, escrever_hex(SistemaDeAtualizacaoDeTeste::assinar(manifesto, chave))});
    // Captured by copy: the strings are locals of this constructor, while the client answers long
    // after it has returned.
    http->responder_com(
        [=](const plataforma::PedidoHttp& p) -> std::expected<plataforma::RespostaHttp, plataforma::FalhaHttp> {
          if (p.url == "https://site.invalid/latest.json") return plataforma::RespostaHttp{200, {}, assinado};
          return plataforma::RespostaHttp{200, {}, pacote};
        });
    // The wired shell supplies the gate (`portao`); just the updater is replaced below, so the
    // wait for a dictation is the program's own.
    auto shell = app::montar_atualizador(w.app, nullptr);
    ConfiguracaoDoAtualizador c;
    c.enderecos = {"https://site.invalid/latest.json"};
    c.chave_publica = escrever_hex(chave);
    // Lower than the manifest's 0.2.0, so the check has something to offer.
    c.versao_atual = "0.1.63";
    shell.atualizador = std::make_shared<Atualizador>(c, http, sistema, shell.portao, [](std::string_view) {});
    // Moved last, since the updater above still had to read `shell.portao`.
    registrar_comandos_do_atualizador(despachante, std::move(shell));
    app::ligar_ponte(w.janelas, despachante, {"main"});
  }

  // A page call; its answer once the tasks it started have run.
  std::pair<bool, std::string> chamar(std::string nome, std::string args = "{}") {
    // Stays empty if no answer comes, and the text returned at the end then fails the comparison
    // instead of reading an empty optional.
    std::optional<std::pair<bool, std::string>> r;
    w.janelas.chamar(std::move(nome), std::move(args), "main", [&](bool ok, std::string texto) {
      r = {ok, std::move(texto)};
    });
    w.tarefas.rodar_prontas();
    return r.value_or(std::pair{false, std::string("<sem resposta>")});
  }
};

TEST(PonteDoAtualizador, VerificaInstalaComProgressoEReinicia) {
  Ponte p;
  EXPECT_EQ(p.chamar("plugin:atualizador|verificar"),
            (std::pair{true, std::string(R"({"versao":"0.2.0","notas":"Novidades.","pelo_sistema":false})")}));
  EXPECT_EQ(p.chamar("plugin:atualizador|baixar_e_instalar", R"({"versao":"0.2.0"})"),
            (std::pair{true, std::string("null")}));
  EXPECT_EQ(p.sistema->instalados().size(), 1u);
  std::vector<std::string> progresso;
  // The windows record every event delivered, so the updater's are picked out by name.
  for (const auto& e : p.w.janelas.entregues())
    if (e.evento == "vozelo:atualizacao") progresso.push_back(e.dados);
  // One event: the package is the six letters of "pacote", so downloaded and total are both 6.
  EXPECT_EQ(progresso, (std::vector<std::string>{R"({"baixados":6,"total":6})"}));

  EXPECT_EQ(p.chamar("plugin:processo|reiniciar"), (std::pair{true, std::string("null")}));
  // The restart is posted to the application, so its count moves once the posted work runs; the
  // page has had its answer by then.
  p.w.aplicacao.rodar_postadas();
  EXPECT_EQ(p.w.aplicacao.reinicios(), 1);
}

TEST(PonteDoAtualizador, ReinicioEsperaODitadoTerminar) {
  // Recording, then (released) transcribing or pasting: both hold the restart.
  for (const bool gravando : {true, false}) {
    // A new world for each case, or the first restart would be counted again in the second.
    Ponte p;
    if (gravando)
      p.estado.sinais.em_ditado = true;
    else
      p.estado.sinais.ditados_em_curso = 1;
    // The page is answered at once, although the restart itself is held back.
    EXPECT_EQ(p.chamar("plugin:processo|reiniciar"), (std::pair{true, std::string("null")}));
    // Ten seconds do not release it: the wait has no timeout that short, and ends when the
    // dictation does.
    p.w.tarefas.avancar(10s);
    p.w.aplicacao.rodar_postadas();
    EXPECT_EQ(p.w.aplicacao.reinicios(), 0) << gravando;
    p.estado.sinais.em_ditado = false;
    p.estado.sinais.ditados_em_curso = 0;
    // Both signals are clear now, and half a second of the tasks' clock is enough for the wait to
    // notice.
    p.w.tarefas.avancar(500ms);
    p.w.aplicacao.rodar_postadas();
    EXPECT_EQ(p.w.aplicacao.reinicios(), 1) << gravando;
  }
}

TEST(PonteDoAtualizador, AtualizacaoOferecidaDuranteUmDitadoSoInstalaDepois) {
  Ponte p;
  p.estado.sinais.ditados_em_curso = 1;  // released, still transcribing
  // `chamar` does not fit here, as the answer comes after the clock has moved; `r` has to outlive
  // the whole wait.
  std::optional<std::pair<bool, std::string>> r;
  p.w.janelas.chamar("plugin:atualizador|baixar_e_instalar", R"({"versao":"0.2.0"})", "main",
                     [&](bool ok, std::string texto) { r = {ok, std::move(texto)}; });
  p.w.tarefas.rodar_prontas();
  p.w.tarefas.avancar(10s);
  // Unlike the restart, the install keeps its answer back until it is done, so the page sees
  // neither success nor failure meanwhile.
  EXPECT_FALSE(r);
  EXPECT_TRUE(p.sistema->instalados().empty());
  p.estado.sinais.ditados_em_curso = 0;
  p.w.tarefas.avancar(500ms);
  EXPECT_EQ(r, (std::pair{true, std::string("null")}));
  EXPECT_EQ(p.sistema->instalados().size(), 1u);
}

TEST(PonteDoAtualizador, PedidosRuinsEComandosComuns) {
  Ponte p;
  // The error is nested: the text for the missing key goes inside the one for the invalid
  // argument.
  EXPECT_EQ(p.chamar("plugin:atualizador|baixar_e_instalar", "{}"),
            (std::pair{false, lib::texto_argumento_invalido(
                                  "versao", "plugin:atualizador|baixar_e_instalar",
                                  lib::texto_chave_ausente("plugin:atualizador|baixar_e_instalar", "versao"))}));
  // The manifest offers 0.2.0, so asking for another version is refused before anything is
  // installed.
  EXPECT_EQ(p.chamar("plugin:atualizador|baixar_e_instalar", R"({"versao":"9.9.9"})"),
            (std::pair{false, std::string("não há atualização para a versão 9.9.9")}));
  EXPECT_TRUE(p.sistema->instalados().empty());
  // Other names are the dispatcher's, reserved-looking ones included.
  EXPECT_EQ(p.chamar("plugin:atualizador|outra"),
            (std::pair{false, lib::texto_comando_nao_encontrado("plugin:atualizador|outra")}));
  EXPECT_TRUE(p.chamar("listar_ancoras").first);
}

TEST(PonteDoAtualizador, SemAtualizadorNadaEhOferecido) {
  teste::MundoDoApp w;
  // There is no application state here, and the updater's commands still have to answer.
  teste::DespachanteDoApp d{w.tarefas, [] { return nullptr; }, &w.app};
  registrar_comandos_do_atualizador(d, app::montar_atualizador(w.app, nullptr));
  app::ligar_ponte(w.janelas, d, {"main"});
  std::vector<std::pair<bool, std::string>> r;
  w.janelas.chamar("plugin:atualizador|verificar", "{}", "main", [&](bool ok, std::string t) { r.emplace_back(ok, t); });
  w.janelas.chamar("plugin:atualizador|baixar_e_instalar", R"({"versao":"9.9.9"})", "main",
                   [&](bool ok, std::string t) { r.emplace_back(ok, t); });
  w.tarefas.rodar_prontas();
  // The check answers null as a success, so a page reads it as no update; the install is an error
  // with its own text.
  EXPECT_EQ(r, (std::vector<std::pair<bool, std::string>>{{true, "null"}, {false, "este programa não tem atualizador"}}));
}

}  // namespace
}  // namespace vozelo::atualizacao
