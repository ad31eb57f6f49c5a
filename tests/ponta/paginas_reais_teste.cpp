// The real program's pages in their real windows: the test build `vozelo-sondado` loads a probe script into
// every page, which acts on the page as a user would and asks the test, through the "sonda" call, for what
// only the test can do (a dictation held on the real hotkey, a code the stand-in e-mailed, a picture of the
// window). Each scenario is a script in sondas/ after sondas/comum.js.
#include <gtest/gtest.h>

#include <fmt/chrono.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cena.hpp"
#include "notas/notas.hpp"
#include "processos.hpp"
#include "programa_sondado.hpp"

namespace vozelo {
namespace {

using namespace std::chrono_literals;
using namespace teste;

class PaginasReais : public CenaDePonta {
 protected:
  // Starts the probed program with comum.js + the scenario's script.
  void iniciar_com(const std::string& cenario) {
    const std::filesystem::path sondas = VOZELO_SONDAS;
    const auto script = pasta_ / "sonda.js";
    pasta_.escrever(script, ler(sondas / "comum.js") + "\n" + ler(sondas / cenario));
    // A bench may hold another build's probed program against this one.
    const char* outro = std::getenv("VOZELO_PROGRAMA_SONDADO");
    sondado_ = std::make_unique<ProgramaSondado>(outro && *outro ? outro : VOZELO_PROGRAMA_SONDADO, script);
    ASSERT_TRUE(sondado_->iniciou());
  }
  // Starts the program with a probe of the bar (`cenario`), which says "pronta" once the bar's page is up;
  // then puts a text window in front and dictates into it (`antes_de_soltar` runs with the keys still held).
  void ditar_com_a_barra(const std::string& cenario, const std::function<void()>& antes_de_soltar = {}) {
    iniciar_com(cenario);
    auto pronta = sondado_->esperar("pronta");
    ASSERT_TRUE(pronta);
    EXPECT_EQ(pronta->rotulo, "barra");
    esperar_programa_pronto();
    alvo_ = std::make_unique<JanelaDeTexto>(pasta_ / "alvo.txt", "Janela de ditado");
    xdotool("windowactivate --sync " + alvo_->id());
    sondado_->responder(pronta->id);
    ditar(antes_de_soltar);
  }
  // Whether the window's picture `nome` has been taken, within a minute.
  bool fotografou(const std::string& nome) {
    return aguardar_ate([&] {
      const auto fotos = sondado_->fotos();
      return std::ranges::any_of(fotos, [&](const std::filesystem::path& f) { return f.stem() == nome; });
    }, 60s);
  }
  void TearDown() override {
    sondado_.reset();
    alvo_.reset();
    CenaDePonta::TearDown();
  }

  // The end of a sign-up in the panel: the code the stand-in e-mailed to `email` answers the probe's
  // "codigo", then at its "ditar" a real dictation lands in a text window put in front (kept in `alvo_`).
  // That "ditar" call is handed back unanswered.
  void confirmar_e_ditar(const ChamadaDaSonda& codigo, const std::string& email, std::optional<ChamadaDaSonda>& ditar_) {
    const auto enviado = servidor_->ultimo_codigo(email);
    ASSERT_TRUE(enviado);
    sondado_->responder(codigo.id, base::json::literal(*enviado));
    ditar_ = sondado_->esperar("ditar");
    ASSERT_TRUE(ditar_);
    esperar_programa_pronto();
    alvo_ = std::make_unique<JanelaDeTexto>(pasta_ / "alvo.txt", "Janela de ditado");
    ASSERT_NO_FATAL_FAILURE(ditar_em(*alvo_));
  }

  // The admin probe started and told whether the signed-in account may see the dashboard.
  void abrir_o_admin(bool admin) {
    iniciar_com("admin.js");
    auto inicio = sondado_->esperar("inicio");
    ASSERT_TRUE(inicio);
    sondado_->responder(inicio->id, admin ? R"({"admin":true})" : R"({"admin":false})");
  }

  std::unique_ptr<ProgramaSondado> sondado_;
  std::unique_ptr<JanelaDeTexto> alvo_;  // the window dictated into by `ditar_com_a_barra` or `confirmar_e_ditar`
};

class PainelDoAdmin : public PaginasReais {
 protected:
  void preparar_dados() override { entrar(std::string(ServidorDeTeste::kEmailAdmin), "senha-do-admin", true); }
};

TEST_F(PainelDoAdmin, AEntradaApareceEAAbaMostraAsFigurasDoServidor) {
  ASSERT_NO_FATAL_FAILURE(abrir_o_admin(true));
  auto figuras = sondado_->esperar("figuras");
  ASSERT_TRUE(figuras);
  // The "Agora" cards start with the sample's 1,284 accounts, written the Brazilian way.
  const base::json::Valor* cartoes = figuras->args.membro("cartoes");
  ASSERT_TRUE(cartoes && cartoes->lista() && !cartoes->lista()->empty()) << base::json::compacto(figuras->args);
  EXPECT_EQ(*cartoes->lista()->front().texto(), "1.284");
  sondado_->responder(figuras->id);
  auto fim = sondado_->esperar("fim");
  ASSERT_TRUE(fim);
  sondado_->responder(fim->id);
  EXPECT_FALSE(servidor_->pedidos_a("POST", "/rest/v1/rpc/admin_resumo").empty());
  EXPECT_EQ(sondado_->fotos().size(), 2u);  // the tab, then its engine ladder opened
}

TEST_F(PaginasReais, OutraContaNaoVeAEntradaDoPainel) {
  ASSERT_NO_FATAL_FAILURE(abrir_o_admin(false));
  auto fim = sondado_->esperar("fim");
  ASSERT_TRUE(fim);
  sondado_->responder(fim->id);
  EXPECT_TRUE(servidor_->pedidos_a("POST", "/rest/v1/rpc/admin_resumo").empty());
}

}  // namespace
}  // namespace vozelo

namespace vozelo {
namespace {

using namespace teste;

// One note open in both windows, typed into in turn with real keys, each time at the end of what the window
// shows: neither window's save drops what the other stored, both editors end with every piece, and so does
// the file.
class NotasNasDuasJanelas : public PaginasReais {
 protected:
  void preparar_dados() override {
    PaginasReais::preparar_dados();
    pasta_.escrever(dados_ / "notas.json",
                    R"([{"id":"n1","titulo":"Roteiro","corpo":"<p>Começo.</p>","fixada":false,)"
                    R"("criada_em":"2026-12-17T10:00:00.000Z","atualizada_em":"2026-12-17T10:00:00.000Z"}])");
  }
};

TEST_F(NotasNasDuasJanelas, DigitarEmUmaEDepoisNaOutraGuardaTudo) {
  iniciar_com("notas_alternadas.js");
  esperar_programa_pronto();
  std::optional<ChamadaDaSonda> painel, notepad;
  while (!painel || !notepad) {
    auto c = sondado_->proxima();
    ASSERT_TRUE(c);
    ASSERT_NE(c->passo, "falhou") << c->rotulo << ": " << *c->texto("erro");
    if (c->passo == "painel") painel = c;
    else if (c->passo == "notepad") notepad = c;
    else sondado_->responder(c->id);
  }
  const auto ponto = [](const ChamadaDaSonda& c) {
    const base::json::Valor* p = c.args.membro("corpo");
    const auto eixo = [&](std::string_view e) {
      const base::json::Valor* v = p ? p->membro(e) : nullptr;
      return v && v->inteiro() ? v->inteiro()->como_i64().value_or(0) : 0;
    };
    return fmt::format("{} {}", eixo("x"), eixo("y"));
  };
  // Each window in turn: brought forward, a click in the body, the caret to the end, a word typed.
  const auto digitar_em = [&](const std::string& titulo, const ChamadaDaSonda& c, const std::string& palavra) {
    xdotool("search --sync --onlyvisible --name '" + titulo + "' windowactivate --sync");
    xdotool("getactivewindow mousemove --window %1 " + ponto(c) + " click 1");
    xdotool("key --delay 35 ctrl+End");
    xdotool("type --delay 35 ' " + palavra + "'");
  };
  digitar_em("^Vozelo$", *painel, "aba1");
  digitar_em("^Vozelo, notas$", *notepad, "bloco1");
  digitar_em("^Vozelo$", *painel, "aba2");
  digitar_em("^Vozelo, notas$", *notepad, "bloco2");
  sondado_->responder(painel->id);
  sondado_->responder(notepad->id);
  int viram = 0;
  while (viram < 2) {
    auto c = sondado_->proxima();
    ASSERT_TRUE(c) << "viram=" << viram;
    ASSERT_NE(c->passo, "falhou") << c->rotulo << ": " << *c->texto("erro");
    if (c->passo == "viu") {
      EXPECT_EQ(*c->texto("corpo"), "Começo. aba1 bloco1 aba2 bloco2") << c->rotulo;
      ++viram;
    }
    sondado_->responder(c->id);
  }
  const auto notas = base::json::ler_de_texto<std::vector<notas::Nota>>(ler(dados_ / "notas.json"));
  ASSERT_TRUE(notas);
  ASSERT_EQ(notas->size(), 1u);
  // A space typed at the end of a paragraph is kept by the editor as a no-break one.
  std::string corpo = (*notas)[0].corpo;
  for (std::size_t i; (i = corpo.find("&nbsp;")) != std::string::npos;) corpo.replace(i, 6, " ");
  EXPECT_EQ(corpo, "<p>Começo. aba1 bloco1 aba2 bloco2</p>");
}

TEST_F(PaginasReais, NotaSalvaNoPainelChegaAoNotepad) {
  iniciar_com("notepad.js");
  auto aberto = sondado_->esperar("aberto");
  ASSERT_TRUE(aberto);
  EXPECT_EQ(aberto->rotulo, "main");
  auto pronto = sondado_->esperar("pronto");
  ASSERT_TRUE(pronto);
  EXPECT_EQ(pronto->rotulo, "notepad");
  // Panel, bar and notepad are all up now, and their pages run in one web process.
  EXPECT_EQ(descendentes_chamados(sondado_->pid(), "WebKitWebProces"), 1u);
  sondado_->responder(pronto->id);
  sondado_->responder(aberto->id);
  // Both pages end their parts; in whatever order they come.
  bool viu = false, fim_do_painel = false;
  while (!(viu && fim_do_painel)) {
    auto c = sondado_->proxima();
    ASSERT_TRUE(c) << "viu=" << viu << " fim=" << fim_do_painel;
    ASSERT_NE(c->passo, "falhou") << c->rotulo << ": " << *c->texto("erro");
    if (c->passo == "viu") {
      EXPECT_EQ(c->rotulo, "notepad");
      EXPECT_EQ(*c->texto("titulo"), "Lista do mercado");
      viu = true;
    } else if (c->passo == "fim" && c->rotulo == "main") {
      fim_do_painel = true;
    }
    sondado_->responder(c->id);
  }
  EXPECT_NE(ler(dados_ / "notas.json").find("Lista do mercado"), std::string::npos);
}

}  // namespace
}  // namespace vozelo

namespace vozelo {
namespace {

using namespace teste;

TEST_F(PaginasReais, BarraMostraAsFasesDeUmDitadoDeVerdade) {
  servidor_->definir_transcricoes({kTranscricao});
  // The recording and the transcribing last until their pictures are taken (the keys held, the stand-in's
  // reply held back): a picture of the moving level trace takes several captures, which a busy machine
  // makes slow.
  RespostaProgramada presa;
  presa.status = 0;
  presa.comporta = "transcricao";
  servidor_->programar("POST", "/functions/v1/transcrever", presa, 1);
  ASSERT_NO_FATAL_FAILURE(ditar_com_a_barra("barra.js", [&] { EXPECT_TRUE(fotografou("barra-gravando")); }));
  EXPECT_TRUE(fotografou("barra-transcrevendo"));
  servidor_->abrir_comporta("transcricao");
  auto fases = sondado_->esperar("fases");
  ASSERT_TRUE(fases);
  EXPECT_EQ(base::json::compacto(*fases->args.membro("vistas")), R"(["gravando","transcrevendo","pronto"])");
  // Each picture was taken while its own phase still showed.
  EXPECT_EQ(base::json::compacto(*fases->args.membro("fotografadas")), R"(["gravando","transcrevendo","pronto"])");
  EXPECT_TRUE(fases->texto("rotulo")->starts_with("7 palavras coladas")) << *fases->texto("rotulo");
  sondado_->responder(fases->id);
  ASSERT_TRUE(sondado_->esperar("fim"));
  EXPECT_TRUE(aguardar_ate([&] { return alvo_->texto() == kLimpo; })) << alvo_->texto() << "\n" << log();
  EXPECT_EQ(sondado_->fotos().size(), 3u);
}

// Both tries of the upload lose their connection, so the recording is kept: the bar's label shows the
// failure in our own words from its start (as a sentence, its first letter raised), and the notice that the
// audio was kept, in the real window.
TEST_F(PaginasReais, BarraMostraAFalhaEOAudioGuardado) {
  RespostaProgramada cai;
  cai.derrubar = true;
  servidor_->programar("POST", "/functions/v1/transcrever", cai, 2);
  ASSERT_NO_FATAL_FAILURE(ditar_com_a_barra("barra_erro.js"));
  auto erro = sondado_->esperar("erro");
  ASSERT_TRUE(erro) << log();
  EXPECT_EQ(*erro->texto("texto"),
            "Sem conexão (a conexão caiu). Guardei o áudio: dá pra recuperar na lista de ditados.");
  EXPECT_EQ(base::json::compacto(*erro->args.membro("comeco")), "true");
  EXPECT_EQ(base::json::compacto(*erro->args.membro("guardei")), "true");
  EXPECT_EQ(base::json::compacto(*erro->args.membro("linhas")), "2");
  sondado_->responder(erro->id);
  ASSERT_TRUE(sondado_->esperar("fim"));
  // curl's own account of the drop is in the log, not on the screen.
  EXPECT_NE(log().find("[http] POST " + servidor_->endereco() + "/functions/v1/transcrever falhou: "), std::string::npos)
      << log();
  EXPECT_EQ(sondado_->fotos().size(), 1u);
}

}  // namespace
}  // namespace vozelo

namespace vozelo {
namespace {

using namespace teste;

// Nobody signed in yet; the onboarding already seen, so the page opens on the sign-in screen.
class PainelDeUmaContaNova : public PaginasReais {
 protected:
  void preparar_dados() override {
    Host host(dados_);
    ASSERT_TRUE(host.ok());
    marcar_onboarding(host, true);
  }
};

TEST_F(PainelDeUmaContaNova, CriaConfirmaDitaSalvaOCartaoSaiEEntra) {
  constexpr const char* kEmail = "nova@exemplo.com";
  servidor_->definir_transcricoes({kTranscricao});
  iniciar_com("painel.js");
  auto inicio = sondado_->esperar("inicio");
  ASSERT_TRUE(inicio);
  sondado_->responder(inicio->id, fmt::format(R"({{"email":"{}","senha":"senha-boa-1","ditado":"{}"}})", kEmail,
                                              kLimpo));
  auto codigo = sondado_->esperar("codigo");
  ASSERT_TRUE(codigo);
  std::optional<ChamadaDaSonda> ditar_;
  ASSERT_NO_FATAL_FAILURE(confirmar_e_ditar(*codigo, kEmail, ditar_));
  sondado_->responder(ditar_->id);

  auto url = sondado_->esperar("abrir_url");
  ASSERT_TRUE(url);
  EXPECT_EQ(base::json::compacto(*url->args.membro("recusa")), R"("endereço fora da lista")");
  sondado_->responder(url->id);

  // GTK's own save dialog, answered as a user would: the suggested name replaced by a path of our own.
  auto dialogo = sondado_->esperar("dialogo");
  ASSERT_TRUE(dialogo);
  const auto cartao = pasta_ / "cartao salvo.png";
  xdotool("search --sync --onlyvisible --name '^Salvar imagem$' windowactivate --sync");
  xdotool("key --clearmodifiers ctrl+a");
  xdotool("type --delay 5 '" + cartao.string() + "'");
  xdotool("key Return");
  sondado_->responder(dialogo->id);
  auto salvou = sondado_->esperar("salvou");
  ASSERT_TRUE(salvou);
  const std::string png = ler(cartao);
  EXPECT_GT(png.size(), 1000u);
  EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n"));
  // Kept beside the window's pictures, to be looked at against the dialog's card in them.
  std::error_code ec;
  std::filesystem::copy_file(cartao, std::filesystem::path(VOZELO_ARTEFATOS) / "paginas_reais" / "cartao-salvo.png",
                             std::filesystem::copy_options::overwrite_existing, ec);
  sondado_->responder(salvou->id);

  ASSERT_TRUE(sondado_->esperar("fim", 90s));
  EXPECT_EQ(servidor_->pedidos_a("POST", "/auth/v1/token?grant_type=password").size(), 1u);
}

// The last screens at both of the panel's sizes and in both themes, in pictures; the sign-in has nothing to
// scroll and the Dicionário's "Salvo." moves nothing.
TEST_F(PainelDeUmaContaNova, AsUltimasTelasNosDoisTamanhosENosDoisTemas) {
  constexpr const char* kEmail = "telas@exemplo.com";
  servidor_->definir_transcricoes({kTranscricao});
  iniciar_com("telas.js");
  auto inicio = sondado_->esperar("inicio");
  ASSERT_TRUE(inicio);
  const std::string janela = fmt::format("{:#x}", inicio->janela);
  sondado_->responder(inicio->id, fmt::format(R"({{"email":"{}","senha":"senha-boa-1"}})", kEmail));
  // Each size the probe asks for, set on the window; the first other call is handed back.
  auto depois_dos_tamanhos = [&]() -> std::optional<ChamadaDaSonda> {
    for (;;) {
      auto c = sondado_->proxima(90s);
      if (!c || c->passo != "tamanho") return c;
      xdotool(fmt::format("windowsize --sync {} {} {}", janela, c->args.membro("largura")->inteiro()->modulo,
                          c->args.membro("altura")->inteiro()->modulo));
      sondado_->responder(c->id);
    }
  };
  auto codigo = depois_dos_tamanhos();
  ASSERT_TRUE(codigo);
  ASSERT_EQ(codigo->passo, "codigo") << base::json::compacto(codigo->args);
  std::optional<ChamadaDaSonda> ditar_;
  ASSERT_NO_FATAL_FAILURE(confirmar_e_ditar(*codigo, kEmail, ditar_));
  xdotool("windowactivate --sync " + janela);
  sondado_->responder(ditar_->id);

  auto medidas = depois_dos_tamanhos();
  ASSERT_TRUE(medidas);
  ASSERT_EQ(medidas->passo, "medidas") << base::json::compacto(medidas->args);
  EXPECT_EQ(base::json::compacto(*medidas->args.membro("rolagens")), "[0,0,0,0]");
  EXPECT_EQ(base::json::compacto(*medidas->args.membro("empurroes")), "[0,0,0,0]");
  sondado_->responder(medidas->id);
  ASSERT_TRUE(sondado_->esperar("fim", 90s));
  EXPECT_EQ(sondado_->fotos().size(), 20u);
}

}  // namespace
}  // namespace vozelo


namespace vozelo {
namespace {

using namespace teste;

// Signed in, the onboarding not done yet.
class PrimeiraExecucao : public PaginasReais {
 protected:
  void preparar_dados() override { entrar("primeira@exemplo.com", "senha-forte-1", false); }
};

TEST_F(PrimeiraExecucao, OPassoDoAtalhoTerminaComUmDitadoDeVerdade) {
  // The microphone step's test sends its own snippets to the service too: every reply is the same text.
  servidor_->definir_transcricoes(std::vector<std::string>(8, kTranscricao));
  iniciar_com("onboarding.js");
  auto falar_ = sondado_->esperar("falar");
  ASSERT_TRUE(falar_);
  falar();
  sondado_->responder(falar_->id);
  auto ditar_ = sondado_->esperar("ditar");
  ASSERT_TRUE(ditar_);
  esperar_programa_pronto();
  ditar();
  sondado_->responder(ditar_->id, base::json::literal(kLimpo));
  auto resultado = sondado_->esperar("resultado");
  ASSERT_TRUE(resultado);
  EXPECT_NE(resultado->texto("texto")->find(kLimpo), std::string::npos) << *resultado->texto("texto");
  EXPECT_EQ(base::json::compacto(*resultado->args.membro("continuar")), "true");
  sondado_->responder(resultado->id);
  ASSERT_TRUE(sondado_->esperar("fim"));
}

}  // namespace
}  // namespace vozelo

namespace vozelo {
namespace {

using namespace teste;

// The capture of the talk hotkey in "Ajustes", held with real key presses in the panel window: the logo
// key counts as Win, with Ctrl and in the default combination.
TEST_F(PaginasReais, ACapturaDoAtalhoEntendeATeclaWin) {
  iniciar_com("atalho.js");
  esperar_programa_pronto();
  struct Caso {
    std::vector<std::string> teclas;  // xdotool's names, pressed in this order and released in the reverse one
    const char* mostra;
  };
  const std::vector<Caso> casos = {{{"Control_L", "Super_L"}, "Ctrl + Win"}, {{"Super_L", "Alt_L"}, "Win + Alt"}};
  for (std::size_t i = 0; i < casos.size(); ++i) {
    auto segurar = sondado_->esperar("segurar");
    ASSERT_TRUE(segurar);
    xdotool("search --sync --onlyvisible --name '^Vozelo$' windowactivate --sync");
    const auto& teclas = casos[i].teclas;
    for (const auto& t : teclas) xdotool("keydown " + t);
    for (auto t = teclas.rbegin(); t != teclas.rend(); ++t) xdotool("keyup " + *t);
    sondado_->responder(segurar->id, i + 1 < casos.size() ? R"({"mais":true})" : R"({"mais":false})");
    auto capturou = sondado_->esperar("capturou");
    ASSERT_TRUE(capturou);
    EXPECT_EQ(*capturou->texto("mostra"), casos[i].mostra) << base::json::compacto(capturou->args);
    EXPECT_EQ(*capturou->texto("aviso"), "") << base::json::compacto(capturou->args);
    sondado_->responder(capturou->id);
  }
  ASSERT_TRUE(sondado_->esperar("fim"));
}

}  // namespace
}  // namespace vozelo

namespace vozelo {
namespace {

using namespace std::chrono_literals;
using namespace teste;

// A note's title typed with real key presses, 35 ms apart, then a click on the body and two more keys: every
// key stays in the field it was typed into.
TEST_F(PaginasReais, OTituloDaNotaGuardaCadaTeclaDigitadaNele) {
  iniciar_com("rascunho_teclas.js");
  esperar_programa_pronto();
  auto digitar = sondado_->esperar("digitar");
  ASSERT_TRUE(digitar);
  // "x y" of a point the probe named, in the window's own coordinates.
  const auto ponto = [&](std::string_view nome) {
    const base::json::Valor* p = digitar->args.membro(nome);
    const auto eixo = [&](std::string_view e) {
      const base::json::Valor* v = p ? p->membro(e) : nullptr;
      return v && v->inteiro() ? v->inteiro()->como_i64().value_or(0) : 0;
    };
    return fmt::format("{} {}", eixo("x"), eixo("y"));
  };
  xdotool("search --sync --onlyvisible --name '^Vozelo$' windowactivate --sync");
  xdotool("getactivewindow mousemove --window %1 " + ponto("titulo") + " click 1");
  xdotool("type --delay 35 'Roteiro da live de sexta-feira'");
  xdotool("getactivewindow mousemove --window %1 " + ponto("corpo") + " click 1");
  xdotool("type --delay 35 ' ok'");
  sondado_->responder(digitar->id);
  auto viu = sondado_->esperar("viu");
  ASSERT_TRUE(viu);
  EXPECT_EQ(*viu->texto("titulo"), "Roteiro da live de sexta-feira");
  EXPECT_EQ(*viu->texto("corpo"), "ok");
  sondado_->responder(viu->id);
}

// Whether the window shows on the screen.
bool visivel(const std::string& janela) {
  return saida_de({"xwininfo", "-id", janela}).find("Map State: IsViewable") != std::string::npos;
}

// "X,Y" of a window's own area on the screen, as the X server tells it.
std::string posicao(const std::string& janela) {
  const std::string s = saida_de({"xwininfo", "-id", janela});
  long x = -1, y = -1;
  std::istringstream linhas(s);
  for (std::string l; std::getline(linhas, l);) {
    std::sscanf(l.c_str(), " Absolute upper-left X: %ld", &x);
    std::sscanf(l.c_str(), " Absolute upper-left Y: %ld", &y);
  }
  return fmt::format("{},{}", x, y);
}

// The test session's bus has no StatusNotifier host, as a desktop without a tray: the panel says how to come
// back and offers the way out itself; closing hides the window, a second start shows it where it was, and the
// panel's own button ends the program.
TEST_F(PaginasReais, SemBandejaOPainelDizComoVoltarESairEAJanelaVoltaOndeEstava) {
  iniciar_com("sem_bandeja.js");
  auto sem = sondado_->esperar("sem_bandeja");
  ASSERT_TRUE(sem);
  EXPECT_EQ(*sem->texto("nota"),
            "Fechar a janela não fecha o app: ele continua rodando e o atalho continua valendo. Pra voltar pra cá, "
            "abre o Vozelo de novo pelo menu de aplicativos. Pra sair de verdade, é neste botão.");
  EXPECT_EQ(base::json::compacto(*sem->args.membro("sair")), "true");
  EXPECT_EQ(base::json::compacto(*sem->args.membro("fala_da_bandeja")), "false");
  EXPECT_NE(log().find("[bandeja] sem area de notificacao nesta sessao; sigo sem icone"), std::string::npos) << log();

  const std::string janela = fmt::format("{:#x}", sem->janela);
  ASSERT_TRUE(visivel(janela));
  // Away from where a window manager puts a new window, and whole on the screen (a window mapped again
  // is kept inside it).
  xdotool("windowmove --sync " + janela + " 150 40");
  xdotool("windowactivate --sync " + janela);
  const std::string onde = posicao(janela);
  ASSERT_EQ(onde.find('-'), std::string::npos) << onde;
  xdotool("key --clearmodifiers alt+F4");
  ASSERT_TRUE(aguardar_ate([&] { return !visivel(janela); }));
  ASSERT_TRUE(sondado_->saiu(0ms) == std::nullopt) << "fechar a janela encerrou o programa";

  // A second start hands over to the running program and ends; the window comes back where it was.
  ProcessoFilho segunda({VOZELO_PROGRAMA_SONDADO}, false, true);
  EXPECT_EQ(segunda.esperar(), 0);
  ASSERT_TRUE(aguardar_ate([&] { return visivel(janela); }));
  EXPECT_TRUE(aguardar_ate([&] { return posicao(janela) == onde; })) << posicao(janela) << " " << onde;
  sondado_->responder(sem->id);

  auto sair = sondado_->esperar("sair");
  ASSERT_TRUE(sair);
  sondado_->responder(sair->id);
  EXPECT_EQ(sondado_->saiu(30s), 0) << log();
  EXPECT_EQ(sondado_->fotos().size(), 2u);
}

// Capturing Win+Alt+Shift while the talk hotkey is Win+Alt: the user holds Win and Alt well past a
// dictation's start before adding Shift. Nothing is dictated, every key the program reported down is
// reported up, and the new combination dictates afterwards.
TEST_F(PaginasReais, ACapturaDoAtalhoSoEscutaENaoDeixaTeclaAcesa) {
  iniciar_com("captura_calada.js");
  esperar_programa_pronto();
  auto focar = sondado_->esperar("focar");
  ASSERT_TRUE(focar);
  xdotool("search --sync --onlyvisible --name '^Vozelo$' windowactivate --sync");
  sondado_->responder(focar->id);
  auto segurar = sondado_->esperar("segurar");
  ASSERT_TRUE(segurar);
  // The hold is the user's: long enough for a dictation to have started on the old combination.
  xdotool("keydown Super_L keydown Alt_L sleep 0.8 keydown Shift_L keyup Shift_L keyup Alt_L keyup Super_L");
  sondado_->responder(segurar->id);
  auto capturou = sondado_->esperar("capturou");
  ASSERT_TRUE(capturou);
  EXPECT_EQ(*capturou->texto("mostra"), "Win + Alt + Shift") << base::json::compacto(capturou->args);
  EXPECT_EQ(*capturou->texto("aviso"), "");
  EXPECT_EQ(base::json::compacto(*capturou->args.membro("estados")), "[]") << log();
  EXPECT_EQ(base::json::compacto(*capturou->args.membro("acesas")), "[]") << log();
  EXPECT_EQ(log().find("[ditado]"), std::string::npos) << log();
  sondado_->responder(capturou->id);

  auto de_novo = sondado_->esperar("de_novo");
  ASSERT_TRUE(de_novo);
  xdotool("keydown Super_L keydown Alt_L keydown Shift_L sleep 0.8 keyup Shift_L keyup Alt_L keyup Super_L");
  sondado_->responder(de_novo->id, R"({"segurou":true})");
  auto voltou = sondado_->esperar("voltou");
  ASSERT_TRUE(voltou);
  EXPECT_NE(base::json::compacto(*voltou->args.membro("estados")).find("gravando"), std::string::npos);
  sondado_->responder(voltou->id);
  ASSERT_TRUE(sondado_->esperar("fim"));
}

}  // namespace
}  // namespace vozelo

namespace vozelo {
namespace {

using namespace std::chrono_literals;
using namespace teste;

// Signed in with one note, every tour still to be seen: the Ditado tab's tour is the first thing on screen.
class TeclasListasELetra : public PaginasReais {
 protected:
  void preparar_dados() override {
    PaginasReais::preparar_dados();
    pasta_.escrever(dados_ / "notas.json",
                    R"([{"id":"n1","titulo":"Roteiro da live","corpo":"<h2>Abertura</h2><p>Abrir com a pergunta.</p>",)"
                    R"("fixada":false,"criada_em":"2026-12-17T10:00:00.000Z","atualizada_em":"2026-12-17T10:00:00.000Z"}])");
  }
};

// The tour moved with real keys (Enter on, Tab and Shift+Tab kept in the balloon, Escape out; Shift+Tab kept
// in the settings too), the settings' paste test pasting for real into its own field, the three lists the page's own, the notepad's toolbar on one
// row at its default 400 px, and the notepad and the bar in the panel's typeface; pictures in both themes.
TEST_F(TeclasListasELetra, OTourOuveOTecladoAColagemDizOQueHouveEAsListasEALetraSaoDoPainel) {
  iniciar_com("teclado_e_listas.js");
  esperar_programa_pronto();
  std::optional<ChamadaDaSonda> painel, notepad, barra, esperando_notepad;
  bool fim_do_painel = false;
  while (!fim_do_painel) {
    auto c = sondado_->proxima(120s);
    ASSERT_TRUE(c) << "painel=" << painel.has_value() << " notepad=" << notepad.has_value() << "\n" << log();
    if (c->passo == "falhou") {
      // What the other pages reported is still checked below.
      ADD_FAILURE() << c->rotulo << ": " << *c->texto("erro");
      break;
    }
    const std::string janela = fmt::format("{:#x}", c->janela);
    if (c->passo == "teclas") {
      xdotool("windowactivate --sync " + janela);
      std::string teclas;
      for (const auto& t : *c->args.membro("teclas")->lista()) teclas += " " + *t.texto();
      xdotool("key --delay 120" + teclas);
    } else if (c->passo == "focar") {
      xdotool("windowactivate --sync " + janela);
    } else if (c->passo == "esperar_notepad") {
      esperando_notepad = std::move(c);
      if (notepad) sondado_->responder(esperando_notepad->id);
      continue;
    } else if (c->passo == "notepad") {
      notepad = c;
      if (esperando_notepad) sondado_->responder(esperando_notepad->id);
    } else if (c->passo == "barra") {
      barra = c;
    } else if (c->passo == "painel") {
      painel = c;
    } else if (c->passo == "fim" && c->rotulo == "main") {
      fim_do_painel = true;
    }
    sondado_->responder(c->id);
  }
  const auto json = [](const ChamadaDaSonda& c, std::string_view chave) {
    const base::json::Valor* v = c.args.membro(chave);
    return v ? base::json::compacto(*v) : std::string("?");
  };
  // The panel's typeface, as its stylesheet names it.
  const std::string letra = R"("Vozelo Sans", system-ui, sans-serif)";

  // The notepad at its default width: one row of toolbar in both themes, the panel's typeface, loaded.
  ASSERT_TRUE(notepad);
  EXPECT_EQ(json(*notepad, "largura"), "400");
  EXPECT_EQ(json(*notepad, "linhas"), R"({"escuro":1,"claro":1})");
  EXPECT_EQ(*notepad->texto("fonte"), letra);
  EXPECT_EQ(json(*notepad, "fontes"), "[" + base::json::literal(letra) + "]");
  EXPECT_EQ(json(*notepad, "carregada"), "true");
  ASSERT_TRUE(barra);
  EXPECT_EQ(*barra->texto("fonte"), letra);
  EXPECT_EQ(json(*barra, "carregada"), "true");

  ASSERT_TRUE(painel);
  EXPECT_EQ(*painel->texto("fonte"), letra);

  // The tour: Enter moved it on; no Tab took the focus out of the balloon.
  EXPECT_EQ(json(*painel, "tour"),
            R"({"primeiro":"A tela que você mais vai ver","segundo":"Dois jeitos de ditar","fora":[],"focado":"balão"})");

  // The settings, the same with the keyboard as the engine names it.
  EXPECT_EQ(json(*painel, "modal"), R"({"fora":[],"dentro":true})");

  // The paste test said what happened, and the text is in its field, in both themes.
  const std::string colou = R"({"texto":"Colou: \"Vozelo funcionando.\" chegou no campo, do jeito que chega nos outros apps.",)"
                            R"("campo":"Vozelo funcionando."})";
  EXPECT_EQ(json(*painel, "colagens"), fmt::format(R"({{"escuro":{},"claro":{}}})", colou, colou));

  // The lists: the page's own, in the panel's typeface, whole in the window.
  const base::json::Valor* listas = painel->args.membro("listas");
  ASSERT_TRUE(listas && listas->objeto());
  EXPECT_EQ(listas->objeto()->size(), 6u) << base::json::compacto(*listas);
  for (const auto& [nome, l] : *listas->objeto()) {
    EXPECT_EQ(*l.membro("fonte")->texto(), letra) << nome;
    EXPECT_EQ(base::json::compacto(*l.membro("dentro")), "true") << nome;
  }
  EXPECT_EQ(base::json::compacto(*listas->membro("lista-tema-escuro")->membro("opcoes")), R"(["Escuro","Claro"])");
  const std::string mic = base::json::compacto(*listas->membro("onboarding-microfone-claro")->membro("opcoes"));
  EXPECT_TRUE(mic.starts_with(R"(["Padrão do sistema",)")) << mic;
  EXPECT_GE(listas->membro("lista-onde-claro")->membro("opcoes")->lista()->size(), 2u);

  EXPECT_EQ(sondado_->fotos().size(), 12u);
}

// Whether the program has a recording stream open on the audio server.
bool microfone_aberto_por(pid_t pid) {
  return saida_de({"pactl", "list", "source-outputs"}).find(fmt::format("application.process.id = \"{}\"", pid)) !=
         std::string::npos;
}

// A first start: no account, no settings.
class SemContaAinda : public PaginasReais {
 protected:
  void preparar_dados() override {}

  // The next call named `passo` of any page; a page's "fim" on the way is answered, a "falhou" fails.
  std::optional<ChamadaDaSonda> passo(std::string_view passo) {
    for (;;) {
      auto c = sondado_->proxima();
      if (!c) {
        ADD_FAILURE() << "nenhuma página chegou a \"" << passo << "\"\n" << log();
        return std::nullopt;
      }
      if (c->passo == passo) return c;
      const std::string* erro = c->texto("erro");
      sondado_->responder(c->id);
      if (c->passo != "fim") {
        ADD_FAILURE() << "esperava \"" << passo << "\", veio \"" << c->passo << "\" (" << c->rotulo << ") "
                      << (erro ? *erro : "");
        return std::nullopt;
      }
    }
  }
};

// On the first sign-up screen, and again once the panel was closed: the hotkey opens the microphone only with
// the bar on screen, the bar asks for a sign-in and says the audio was kept, and hides again once it rested.
TEST_F(SemContaAinda, OAtalhoSoGravaComABarraNaTelaEPedeParaEntrar) {
  iniciar_com("sem_conta.js");
  std::optional<ChamadaDaSonda> cadastro, pronta;
  while (!cadastro || !pronta) {
    auto c = sondado_->proxima();
    ASSERT_TRUE(c) << log();
    ASSERT_NE(c->passo, "falhou") << c->rotulo << ": " << *c->texto("erro");
    if (c->passo == "cadastro") cadastro = c;
    else if (c->passo == "pronta") pronta = c;
    else sondado_->responder(c->id);
  }
  const std::string painel = fmt::format("{:#x}", cadastro->janela);
  const std::string barra = fmt::format("{:#x}", pronta->janela);
  sondado_->responder(pronta->id);
  sondado_->responder(cadastro->id);
  esperar_programa_pronto();
  EXPECT_FALSE(visivel(barra));
  EXPECT_FALSE(microfone_aberto_por(sondado_->pid()));

  for (const int vez : {1, 2}) {
    if (vez == 2) {  // the panel closed with its "×": nothing of the program on the screen
      xdotool("windowactivate --sync " + painel);
      xdotool("key --clearmodifiers alt+F4");
      ASSERT_TRUE(aguardar_ate([&] { return !visivel(painel); }));
    }
    ASSERT_NO_FATAL_FAILURE(ditar([&] {
      auto gravando = passo("gravando");
      ASSERT_TRUE(gravando);
      EXPECT_EQ(gravando->rotulo, "barra");
      EXPECT_TRUE(microfone_aberto_por(sondado_->pid())) << vez;
      EXPECT_TRUE(visivel(barra)) << "o microfone abriu sem a barra na tela (" << vez << ")";
      sondado_->responder(gravando->id);
    }));
    auto erro = passo("erro");
    ASSERT_TRUE(erro) << log();
    EXPECT_EQ(*erro->texto("texto"),
              "Entre na sua conta pra ditar. É de graça, e leva um minuto. Guardei o áudio: dá pra recuperar na lista "
              "de ditados.");
    sondado_->responder(erro->id);
    // The error rests after its 5 s, and the bar goes with it.
    EXPECT_TRUE(aguardar_ate([&] { return !visivel(barra); }, 30s)) << vez;
    EXPECT_FALSE(microfone_aberto_por(sondado_->pid()));
  }
  // Both recordings wait in the list, for the account the user makes.
  const auto h = base::json::ler(ler(dados_ / "historico.json"));
  ASSERT_TRUE(h && h->lista()) << ler(dados_ / "historico.json");
  EXPECT_EQ(h->lista()->size(), 2u);
  EXPECT_TRUE(fotografou("barra-sem-conta-erro-2"));
}

// The dictation's upload answers that the server no longer knows the session: the panel goes to the sign-in
// screen, nothing is pasted, and after signing in again the kept recording is sent.
TEST_F(PaginasReais, SessaoQueOServidorNaoConheceLevaAEntradaEODitadoFica) {
  servidor_->programar("POST", "/functions/v1/transcrever", {401, R"({"erro":"jwt"})"}, 1);
  servidor_->definir_transcricoes({kTranscricao});
  iniciar_com("sessao_recusada.js");
  auto inicio = sondado_->esperar("inicio");
  ASSERT_TRUE(inicio);
  sondado_->responder(inicio->id, R"({"email":"ditado@exemplo.com","senha":"senha-forte-1"})");
  auto ditar_ = sondado_->esperar("ditar");
  ASSERT_TRUE(ditar_);
  esperar_programa_pronto();
  alvo_ = std::make_unique<JanelaDeTexto>(pasta_ / "alvo.txt", "Janela de ditado");
  xdotool("windowactivate --sync " + alvo_->id());
  ASSERT_NO_FATAL_FAILURE(ditar());
  sondado_->responder(ditar_->id);
  auto recuperado = sondado_->esperar("recuperado", 90s);
  ASSERT_TRUE(recuperado) << log();
  EXPECT_EQ(*recuperado->texto("texto"), kLimpo);
  sondado_->responder(recuperado->id);
  ASSERT_TRUE(sondado_->esperar("fim"));
  EXPECT_EQ(alvo_->texto(), "");
  EXPECT_NE(log().find("[conta] o servidor nao conhece mais a sessao; saindo"), std::string::npos) << log();
  EXPECT_EQ(servidor_->pedidos_a("POST", "/auth/v1/token?grant_type=password").size(), 2u);
}


// A desktop scale: the font DPI put in the X resources (what GTK reads where no settings daemon runs) and
// GDK_SCALE, on the shared 1280 × 800 screen or, for a scale of 2, on a 2560 × 1600 one of its own (the
// screen of a laptop that ships at 200 %).
struct Escala {
  const char* nome;
  int dpi;
  int gdk;
  int largura, altura;  // the page's size the window opens at
};

void PrintTo(const Escala& e, std::ostream* os) { *os << e.nome; }

class PaginasEmCadaEscala : public PaginasReais, public testing::WithParamInterface<Escala> {
 protected:
  // Signed in, the onboarding not seen yet, a note to open, a dictation whose recording was kept and figures.
  void preparar_dados() override {
    entrar("escala@exemplo.com", "senha-forte-1", false);
    const auto agora = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    pasta_.escrever(dados_ / "notas.json",
                    R"([{"id":"n1","titulo":"Ideias do vídeo","corpo":"<h2>Abertura</h2><p>Abrir com a pergunta do público.</p>","fixada":false,)"
                    R"("criada_em":"2026-12-17T10:00:00.000Z","atualizada_em":"2026-12-17T10:00:00.000Z"}])");
    pasta_.escrever(dados_ / "historico.json",
                    fmt::format(R"([{{"texto":"Oi, tudo bem? Amanhã eu passo aí às dez.","ms":1400,"em":{}}},)"
                                R"({{"texto":"","ms":0,"em":{},"pendente":"0123456789abcdef0123456789abcdef","falha":"sem conexão"}}])",
                                agora - 120, agora - 300));
    // Figures for the Ditado tab's side column and the Insights tab.
    const auto dia = (agora - 3 * 3600) / 86400;
    pasta_.escrever(dados_ / "estatisticas.json",
                    fmt::format(R"({{"ditados":42,"palavras":18420,"segundos_falados":5400.0,"ms_ciclo":60000,"dia":{0},)"
                                R"("ditados_hoje":6,"palavras_hoje":1500,"dias_seguidos":3,)"
                                R"("dias":[{{"dia":{0},"ditados":6,"palavras":1500,"segundos_falados":420.0}}],)"
                                R"("horas":[0,0,0,0,0,0,0,0,0,2,3,1,0,0,0,0,0,0,0,0,0,0,0,0]}})",
                                dia));
  }
  void SetUp() override {
    PaginasReais::SetUp();
    if (HasFatalFailure()) return;
    const Escala& e = GetParam();
    display_ = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    if (e.gdk > 1) {
      const auto numero = pasta_ / "display";
      tela_ = std::make_unique<ProcessoFilho>(std::vector<std::string>{
          "sh", "-c", "exec Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp -noreset 3>'" + numero.string() + "'"},
          false, true);
      ASSERT_TRUE(aguardar_ate([&] { return !ler(numero).empty(); }));
      std::string n = ler(numero);
      n.erase(n.find_last_not_of(" \n") + 1);
      setenv("DISPLAY", (":" + n).c_str(), 1);
      gerenciador_da_tela_ = std::make_unique<ProcessoFilho>(std::vector<std::string>{"openbox", "--sm-disable"}, false, true);
      ASSERT_TRUE(aguardar_ate([] { return ha_gerenciador_de_janelas(); }));
      setenv("GDK_SCALE", std::to_string(e.gdk).c_str(), 1);
    }
    ASSERT_EQ(rodar(fmt::format("echo 'Xft.dpi: {}' | xrdb -merge", e.dpi)), 0);
  }
  void TearDown() override {
    PaginasReais::TearDown();
    rodar("echo 'Xft.dpi: 96' | xrdb -merge");
    unsetenv("GDK_SCALE");
    gerenciador_da_tela_.reset();
    tela_.reset();
    setenv("DISPLAY", display_.c_str(), 1);
  }

  std::string display_;
  std::unique_ptr<ProcessoFilho> tela_, gerenciador_da_tela_;
};

// Every screen at the scale: the window opens at the size the screen has room for, and on it nothing lies
// over anything, leaves the window's sides, or (the onboarding, the side bar, the sign-in) scrolls; the bar's
// failure text is whole. The pictures are in artefatos/paginas_reais/escala-NAME-*.png.
TEST_P(PaginasEmCadaEscala, CadaTelaCabeSemNadaSobreNada) {
  const Escala& e = GetParam();
  iniciar_com("escala.js");
  const std::string prefixo = fmt::format(R"({{"prefixo":"escala-{}"}})", e.nome);
  // The bar's failure and the notepad come once the tabs are done (the bar stays above the panel, so it
  // would be in the tabs' pictures), and the sign-in once both are: the panel waits at "notepad-aberto".
  std::optional<std::uint64_t> barra, notepad_aberto;
  bool painel = false;
  int fins = 0, medidas = 0;
  while (fins < 3) {
    auto c = sondado_->proxima(120s);
    ASSERT_TRUE(c) << "fins=" << fins << " " << log();
    ASSERT_NE(c->passo, "falhou") << c->rotulo << ": " << *c->texto("erro");
    if (c->passo == "inicio") {
      if (c->rotulo == "main") {
        EXPECT_EQ(c->args.membro("largura")->inteiro()->modulo, static_cast<std::uint64_t>(e.largura));
        EXPECT_EQ(c->args.membro("altura")->inteiro()->modulo, static_cast<std::uint64_t>(e.altura));
      }
      sondado_->responder(c->id, prefixo);
      continue;
    }
    if (c->passo == "medidas") {
      ++medidas;
      EXPECT_EQ(base::json::compacto(*c->args.membro("achados")), "[]") << *c->texto("nome");
      // At the panel's own size at 96 dpi an onboarding step fits with nothing to scroll inside its card.
      if (const auto* dentro = c->args.membro("rola_dentro"); dentro && e.dpi == 96 && e.gdk == 1) {
        EXPECT_EQ(base::json::compacto(*dentro), "0") << *c->texto("nome");
      }
    } else if (c->passo == "barra") {
      barra = c->id;
      if (!painel) continue;
    } else if (c->passo == "notepad-aberto") {
      painel = true;
      if (barra) sondado_->responder(*barra);
      notepad_aberto = c->id;
      continue;
    } else if (c->passo == "fim") {
      ++fins;
      if (fins == 2 && notepad_aberto) sondado_->responder(*notepad_aberto);
    }
    sondado_->responder(c->id);
  }
  EXPECT_EQ(medidas, 40);  // 8 onboarding steps, 7 tabs, the settings, 2 sign-in screens, notepad and bar, twice
}

INSTANTIATE_TEST_SUITE_P(Escalas, PaginasEmCadaEscala,
                         testing::Values(Escala{"96", 96, 1, 980, 700}, Escala{"120", 120, 1, 980, 592},
                                         Escala{"144", 144, 1, 837, 485}, Escala{"gdk2", 96, 2, 980, 700}),
                         [](const testing::TestParamInfo<Escala>& i) { return std::string("dpi_") + i.param.nome; });


// The Rascunho tab over a long-time user's notes, or none: the list shows soon after the click, holds only
// the rows in view, and scrolls and searches over every note. Each run also writes what it measured — the
// click to the list drawn and the web process's memory before the click, once the list shows and once it
// has settled (VOZELO_MEDIDA_OCIOSO seconds, 0 by default) — on a line of its own, which
// bench/rascunho.py reads; nothing here asserts a time.
class RascunhoComNotas : public PaginasReais, public ::testing::WithParamInterface<int> {
 protected:
  // Notes n0, n1, … each a minute older than the one before, every third without a title, n7000 pinned;
  // bodies of some 1.4 KB, so 10,000 notes make a file of 14 MB.
  void preparar_dados() override {
    PaginasReais::preparar_dados();
    if (GetParam() == 0) return;
    const auto inicio = std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + std::chrono::hours{12};
    std::string repetido;
    for (int i = 0; i < 80; ++i) repetido += "bastante texto. ";
    std::string arquivo = "[";
    for (int i = 0; i < GetParam(); ++i) {
      const auto quando = fmt::format("{:%Y-%m-%dT%H:%M:%S}.000Z", inicio - std::chrono::minutes{i});
      arquivo += fmt::format(
          R"({}{{"id":"n{}","titulo":"{}","corpo":"<p>Linha da nota {} com <b>negrito</b> e acentuação, {}</p>",)"
          R"("fixada":{},"criada_em":"{}","atualizada_em":"{}"}})",
          i ? "," : "", i, i % 3 ? fmt::format("Nota {}", i) : "", i, repetido, i == 7000, quando, quando);
    }
    pasta_.escrever(dados_ / "notas.json", arquivo + "]");
  }
  Memoria web() const { return memoria_dos_descendentes(sondado_->pid(), "WebKitWebProces"); }
};

// The strings of a list the probe sent.
std::vector<std::string> textos(const base::json::Valor* v) {
  std::vector<std::string> r;
  if (v && v->lista())
    for (const auto& x : *v->lista()) r.push_back(x.texto() ? *x.texto() : "");
  return r;
}

TEST_P(RascunhoComNotas, AListaApareceLogoComSoAsLinhasAVistaERolaPorTodas) {
  const int notas = GetParam();
  const char* ocioso_env = std::getenv("VOZELO_MEDIDA_OCIOSO");
  const std::string ocioso = fmt::format(R"({{"ocioso":{}}})", ocioso_env ? std::atoi(ocioso_env) : 0);
  iniciar_com("rascunho_longo.js");
  esperar_programa_pronto();
  auto antes = sondado_->esperar("antes", 120s);
  ASSERT_TRUE(antes);
  sondado_->responder(antes->id, ocioso);
  auto parado = sondado_->esperar("parado", 120s);
  ASSERT_TRUE(parado);
  const Memoria m0 = web(), p0 = memoria_de(sondado_->pid());
  sondado_->responder(parado->id);
  auto lista = sondado_->esperar("lista", 180s);
  ASSERT_TRUE(lista);
  const Memoria m1 = web();
  sondado_->responder(lista->id, ocioso);
  auto assentou = sondado_->esperar("assentou", 120s);
  ASSERT_TRUE(assentou);
  const Memoria m2 = web(), p2 = memoria_de(sondado_->pid());
  sondado_->responder(assentou->id);
  const auto numero = [](const base::json::Valor* v) { return v && v->inteiro() ? v->inteiro()->como_i64().value_or(-1) : -1; };
  const auto linhas = numero(lista->args.membro("linhas"));
  const auto mib = [](std::uint64_t kib) { return static_cast<double>(kib) / 1024.0; };
  const auto* listagem = lista->args.membro("listagem");
  std::printf("[medida] notas=%d lista_ms=%lld linhas=%lld listar_ms=%lld listar_bytes=%lld web_pss_mib=%.1f/%.1f/%.1f web_rss_mib=%.1f/%.1f/%.1f "
              "principal_anonima_mib=%.1f/%.1f\n",
              notas, static_cast<long long>(numero(lista->args.membro("ms"))), static_cast<long long>(linhas),
              static_cast<long long>(numero(listagem ? listagem->membro("ms") : nullptr)),
              static_cast<long long>(numero(listagem ? listagem->membro("tamanho") : nullptr)),
              mib(m0.pss), mib(m1.pss), mib(m2.pss), mib(m0.rss), mib(m1.rss), mib(m2.rss), mib(p0.anonima),
              mib(p2.anonima));
  std::fflush(stdout);
  if (notas == 0) {
    EXPECT_EQ(linhas, 0);
  } else {
    EXPECT_GT(linhas, 5);
    EXPECT_LT(linhas, 60);
    auto viu = sondado_->esperar("viu", 120s);
    ASSERT_TRUE(viu);
    const auto* topo = viu->args.membro("topo");
    const auto* rolado = viu->args.membro("rolado");
    const auto* busca = viu->args.membro("busca");
    ASSERT_TRUE(topo && rolado && busca) << base::json::compacto(viu->args);
    EXPECT_EQ(*topo->membro("atual")->texto(), "• Nota 7000");
    const auto no_topo = textos(topo->membro("titulos"));
    ASSERT_GE(no_topo.size(), 3u);
    EXPECT_EQ(no_topo[0], "• Nota 7000");
    EXPECT_EQ(no_topo[2], "Nota 1");
    const auto no_meio = textos(rolado->membro("titulos"));
    ASSERT_GE(no_meio.size(), 3u) << base::json::compacto(*rolado);
    EXPECT_EQ(no_meio[0], "Nota 4999");
    EXPECT_EQ(no_meio[1], "Nota 5000");
    EXPECT_LT(numero(rolado->membro("linhas")), 60);
    const auto achadas = textos(busca->membro("titulos"));
    ASSERT_FALSE(achadas.empty()) << base::json::compacto(*busca);
    EXPECT_EQ(achadas[0], "Nota 43");
    EXPECT_LT(numero(busca->membro("linhas")), 60);
    sondado_->responder(viu->id);
  }
  auto fim = sondado_->esperar("fim", 120s);
  ASSERT_TRUE(fim);
  sondado_->responder(fim->id);
  if (notas) {
    EXPECT_EQ(sondado_->fotos().size(), 3u);
  }
}

INSTANTIATE_TEST_SUITE_P(NenhumaEDezMil, RascunhoComNotas, ::testing::Values(0, 10000));

}  // namespace
}  // namespace vozelo
