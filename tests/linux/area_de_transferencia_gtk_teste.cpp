// The GTK clipboard under Xvfb: text written from a worker is served when another program (xclip, a separate
// process) asks for it later, and to another X client that asks the moment the write returns, while the loop
// is busy (a paste's target after the keystroke); text and non-text offered by another program are read; main-thread
// calls run inline; a loop that drops or never runs the post answers instead of hanging.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <xcb/xcb.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "apoio/gerente_da_area.hpp"
#include "apoio/imagens.hpp"
#include "apoio/laco_glib.hpp"
#include "apoio/pasta_temporaria.hpp"
#include "apoio/processo_filho.hpp"
#include "apoio/relogio_manual.hpp"
#include "ditado/colagem.hpp"
#include "perfil/decodificador.hpp"
#include "plataforma/linux/area_de_transferencia_gtk.hpp"
#include "plataforma/linux/selecao_xcb.hpp"
#include "plataforma/teste/agendador_manual.hpp"
#include "plataforma/teste/injetor_gravado.hpp"
#include "sistema/imagem_da_pagina.hpp"

namespace vozelo::plataforma::linux {
namespace {

using namespace std::chrono_literals;
namespace teste = vozelo::teste;  // the test helpers; the platform's doubles are named in full

using teste::LacoGlib;
using teste::numa_linha_de_trabalho;

// What another program reads from the clipboard, through xclip (as text, or as the given type).
std::string lido_por_outro_programa(const char* tipo = nullptr, const char* selecao = "clipboard") {
  std::vector<std::string> argv{"xclip", "-o", "-selection", selecao};
  if (tipo) argv.insert(argv.end(), {"-t", tipo});
  teste::ProcessoFilho xclip(argv, true);
  std::string s = xclip.ler_saida();
  xclip.esperar();
  return s;
}

// Another X client on a connection of its own asks for CLIPBOARD as UTF-8 text, as a paste's target does,
// and waits at most `limite` for the owner's answer (nothing when none came or the owner refused). `depois_de_pedir`
// runs once the server has handled the request, so the owner has been told by then.
std::optional<std::string> lido_por_outro_cliente(std::chrono::milliseconds limite,
                                                  const std::function<void()>& depois_de_pedir = {}) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  std::optional<std::string> lido;
  if (xcb_connection_has_error(c) == 0) {
    auto atomo = [&](const char* nome) {
      auto* r =
          xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(nome)), nome), nullptr);
      const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
      std::free(r);
      return a;
    };
    const xcb_atom_t clipboard = atomo("CLIPBOARD"), utf8 = atomo("UTF8_STRING"), destino = atomo("VOZELO_LIDO");
    const xcb_screen_t* tela = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t janela = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, janela, tela->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      tela->root_visual, 0, nullptr);
    xcb_convert_selection(c, janela, clipboard, utf8, destino, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // a round trip
    if (depois_de_pedir) depois_de_pedir();
    const auto prazo = std::chrono::steady_clock::now() + limite;
    bool respondeu = false, com_texto = false;
    while (!respondeu && std::chrono::steady_clock::now() < prazo) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
        if ((e->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
          respondeu = true;
          com_texto = reinterpret_cast<xcb_selection_notify_event_t*>(e)->property != xcb_atom_t{XCB_ATOM_NONE};
        }
        std::free(e);
      }
      if (respondeu || xcb_connection_has_error(c) != 0) break;
      const auto resta =
          std::chrono::duration_cast<std::chrono::milliseconds>(prazo - std::chrono::steady_clock::now());
      pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
      (void)poll(&p, 1, static_cast<int>(std::max<std::int64_t>(resta.count(), 0)) + 1);
    }
    if (com_texto) {
      auto* r = xcb_get_property_reply(
          c, xcb_get_property(c, 1, janela, destino, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
      if (r)
        lido = std::string(static_cast<const char*>(xcb_get_property_value(r)),
                           static_cast<std::size_t>(xcb_get_property_value_length(r)));
      std::free(r);
    }
  }
  xcb_disconnect(c);
  return lido;
}

class AreaDeTransferenciaGtkTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool gtk = gtk_init_check(nullptr, nullptr);
    if (!gtk) GTEST_SKIP() << "sem display";
  }
  LacoGlib laco_;
  // A deadline only a hung main loop reaches: a loaded machine under the sanitizers may take seconds.
  AreaDeTransferenciaGtk area_{laco_, std::chrono::seconds(60)};
};

TEST_F(AreaDeTransferenciaGtkTeste, TextoEscritoNumaLinhaDeTrabalhoEServidoQuandoOutroProgramaPede) {
  numa_linha_de_trabalho([&] {
    for (const std::string texto : {"Olá, mundo ✓", "  com espaços e\nquebra  "}) {
      ASSERT_TRUE(area_.escrever_texto(texto, Chamador::outra_linha).has_value());
      EXPECT_EQ(lido_por_outro_programa(), texto);
      EXPECT_EQ(area_.ler_texto(Chamador::outra_linha), texto);
    }
  });
}

// A page's picture, as `copiar_imagem` hands it over, comes back pixel for pixel to another program that asks
// for a PNG, from either side of the loop.
TEST_F(AreaDeTransferenciaGtkTeste, ImagemEscritaEServidaComoPngAOutroPrograma) {
  auto imagem = sistema::ler_imagem_rgba(teste::bmp(5, 3));
  ASSERT_TRUE(imagem.has_value()) << imagem.error();
  imagem->pixels[3] = 0x40;  // a translucent pixel keeps its alpha
  for (const Chamador chamador : {Chamador::linha_principal, Chamador::outra_linha}) {
    if (chamador == Chamador::linha_principal) {
      ASSERT_TRUE(area_.escrever_imagem(*imagem, chamador).has_value());
    }
    std::string png;
    numa_linha_de_trabalho([&] {
      if (chamador == Chamador::outra_linha) {
        ASSERT_TRUE(area_.escrever_imagem(*imagem, chamador).has_value());
      }
      png = lido_por_outro_programa("image/png");
    });
    auto lida = perfil::decodificar_imagem(png);
    ASSERT_TRUE(lida.has_value()) << "o outro programa não recebeu um PNG";
    ASSERT_EQ(lida->canais, 4);
    EXPECT_EQ(lida->largura, 5u);
    EXPECT_EQ(lida->altura, 3u);
    EXPECT_EQ(lida->pixels, imagem->pixels);
    // The image replaced the text: a text read now finds none.
    EXPECT_FALSE(area_.ler_texto(Chamador::linha_principal).has_value());
  }
  plataforma::ImagemRgba torta{2, 2, std::vector<std::uint8_t>(15)};
  EXPECT_FALSE(area_.escrever_imagem(torta, Chamador::linha_principal).has_value());
}

// When the program ends, what it owns on the clipboard goes to its keeper, which hands it to the desktop's
// manager: the text, or the picture, written here is kept by the manager, which serves it from then on, so
// the user's clipboard does not empty with the program.
TEST_F(AreaDeTransferenciaGtkTeste, TextoEImagemPassamAoGerenteDaAreaQuandoOProgramaAcaba) {
  teste::GerenteDaArea gerente;
  ASSERT_TRUE(gerente.pronto());
  auto imagem = sistema::ler_imagem_rgba(teste::bmp(5, 3));
  ASSERT_TRUE(imagem.has_value()) << imagem.error();

  AreaDeTransferenciaGtk area{laco_, std::chrono::seconds(60), VOZELO_GUARDA_DA_AREA};
  ASSERT_TRUE(area.escrever_texto("o texto do usuário ✓", Chamador::linha_principal).has_value());
  ASSERT_EQ(area.guardar_ao_sair(), true);
  ASSERT_TRUE(teste::aguardar_ate([&] { return gerente.guardas() == 1; }));
  EXPECT_EQ(gerente.guardado("UTF8_STRING"), "o texto do usuário ✓");
  EXPECT_EQ(lido_por_outro_programa(), "o texto do usuário ✓");

  ASSERT_TRUE(area.escrever_imagem(*imagem, Chamador::linha_principal).has_value());
  ASSERT_EQ(area.guardar_ao_sair(), true);
  ASSERT_TRUE(teste::aguardar_ate([&] { return gerente.guardas() == 2; }));
  const auto png = gerente.guardado("image/png");
  ASSERT_TRUE(png.has_value());
  auto lida = perfil::decodificar_imagem(*png);
  ASSERT_TRUE(lida.has_value());
  EXPECT_EQ(lida->pixels, imagem->pixels);
  EXPECT_EQ(lido_por_outro_programa("image/png"), *png);
}

// The paste's hand-over: the user's text is owned by another program; the moment the write of the dictated
// text returns, another client asks (as the target does after the keystroke) while the loop is still busy
// with other work, and gets the dictated text, never the old owner's. The answer is counted as served.
TEST_F(AreaDeTransferenciaGtkTeste, OutroClienteQuePedeLogoAposAEscritaRecebeOTextoNovo) {
  teste::PastaTemporaria pasta;
  numa_linha_de_trabalho([&] {
    for (int i = 0; i < 6; ++i) {
      const std::string antigo = "antigo " + std::to_string(i), novo = "ditado número " + std::to_string(i);
      pasta.escrever(pasta / "antigo.txt", antigo);
      teste::ProcessoFilho dono({"xclip", "-quiet", "-selection", "clipboard", "-i", (pasta / "antigo.txt").string()},
                                false, true);
      ASSERT_TRUE(teste::aguardar_ate([&] { return lido_por_outro_cliente(60s) == antigo; }));
      ASSERT_TRUE(area_.escrever_ditado(novo, Chamador::outra_linha).has_value());
      EXPECT_EQ(area_.entrega_do_ditado(0), EntregaDoDitado::esperando);
      auto pediu = std::make_shared<std::atomic<bool>>(false);
      laco_.postar([pediu] {
        while (!pediu->load()) std::this_thread::yield();  // the loop is busy when the request arrives
      });
      const auto lido = lido_por_outro_cliente(60s, [&] { pediu->store(true); });
      pediu->store(true);
      EXPECT_EQ(lido, novo);
      EXPECT_EQ(area_.entrega_do_ditado(0), EntregaDoDitado::entregue);
    }
  });
}

// The paste over this clipboard, with the keystroke recorded and time moved by hand: a target that asks only
// after the restore was due still gets the dictated text, and the user's text comes back right after; when
// nobody asks, it comes back `kLimiteDoRestauro` after the paste.
TEST_F(AreaDeTransferenciaGtkTeste, AlvoQuePedeDepoisDoRestauroDevidoRecebeOTextoDitado) {
  teste::PastaTemporaria pasta;
  pasta.escrever(pasta / "usuario.txt", "texto do usuário");
  auto servicos = std::make_shared<ditado::ServicosDoDitado>();
  servicos->area_de_transferencia = std::make_shared<AreaDeTransferenciaGtk>(laco_, std::chrono::seconds(60));
  servicos->injetor = std::make_shared<plataforma::teste::InjetorGravado>();
  plataforma::teste::AgendadorManual tarefas;
  teste::RelogioManual relogio;
  numa_linha_de_trabalho([&] {
    teste::ProcessoFilho dono({"xclip", "-quiet", "-selection", "clipboard", "-i", (pasta / "usuario.txt").string()},
                              false, true);
    ASSERT_TRUE(teste::aguardar_ate([&] { return lido_por_outro_cliente(60s) == "texto do usuário"; }));
    ASSERT_TRUE(ditado::colar_texto(*servicos, tarefas, relogio, "ditado lento", Chamador::outra_linha));
    tarefas.avancar(600ms);
    EXPECT_EQ(lido_por_outro_cliente(60s), "ditado lento");
    tarefas.avancar(50ms);
    EXPECT_EQ(lido_por_outro_cliente(60s), "texto do usuário");

    ASSERT_TRUE(ditado::colar_texto(*servicos, tarefas, relogio, "ninguém pede", Chamador::outra_linha));
    tarefas.avancar(ditado::kLimiteDoRestauro - 50ms);
    EXPECT_EQ(tarefas.atrasadas(), 1u);
    tarefas.avancar(50ms);
    EXPECT_EQ(tarefas.atrasadas(), 0u);
    EXPECT_EQ(lido_por_outro_cliente(60s), "texto do usuário");
  });
}

TEST_F(AreaDeTransferenciaGtkTeste, LeOTextoDeOutroProgramaENaoTextoEFalha) {
  teste::PastaTemporaria pasta;
  pasta.escrever(pasta / "texto.txt", "de fora");
  pasta.escrever(pasta / "figura.png", "\x89PNG\r\n\x1a\n");
  numa_linha_de_trabalho([&] {
    {
      teste::ProcessoFilho dono({"xclip", "-quiet", "-selection", "clipboard", "-i", (pasta / "texto.txt").string()},
                                false, true);
      EXPECT_TRUE(teste::aguardar_ate([&] { return area_.ler_texto(Chamador::outra_linha) == "de fora"; }));
    }
    teste::ProcessoFilho dono({"xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i",
                               (pasta / "figura.png").string()},
                              false, true);
    EXPECT_TRUE(teste::aguardar_ate([&] {
      const auto r = area_.ler_texto(Chamador::outra_linha);
      return !r && r.error() == "a área de transferência não tem texto";
    }));
  });
}

TEST_F(AreaDeTransferenciaGtkTeste, NaLinhaPrincipalRodaSemEsperarOutraLinha) {
  // No loop runs here: an inline call must not need one.
  ASSERT_TRUE(area_.escrever_texto("direto", Chamador::linha_principal).has_value());
  EXPECT_EQ(area_.ler_texto(Chamador::linha_principal), "direto");
  // A call marked as from a worker that is in fact made on the running loop runs inline too.
  numa_linha_de_trabalho([&] {
    std::promise<std::expected<std::string, std::string>> lido;
    laco_.postar([&] {
      (void)area_.escrever_texto("do laço", Chamador::outra_linha);
      lido.set_value(area_.ler_texto(Chamador::outra_linha));
    });
    EXPECT_EQ(lido.get_future().get(), "do laço");
  });
}

TEST_F(AreaDeTransferenciaGtkTeste, LacoQueDescartaOuNaoRodaResponde) {
  laco_.descartar = true;
  EXPECT_EQ(area_.ler_texto(Chamador::outra_linha).error(), "o laço principal já terminou");
  EXPECT_EQ(area_.escrever_texto("x", Chamador::outra_linha).error(), "o laço principal já terminou");
  laco_.descartar = false;
  AreaDeTransferenciaGtk impaciente(laco_, 20ms);
  std::expected<std::string, std::string> lido;
  std::jthread([&] { lido = impaciente.ler_texto(Chamador::outra_linha); }).join();
  EXPECT_EQ(lido.error(), "o laço principal não respondeu a tempo");
  // A write given up is never made later: the failure leaves the clipboard as it was.
  ASSERT_TRUE(area_.escrever_texto("antes", Chamador::linha_principal).has_value());
  std::expected<void, std::string> escrito;
  std::jthread([&] { escrito = impaciente.escrever_texto("tarde demais", Chamador::outra_linha); }).join();
  EXPECT_EQ(escrito.error(), "o laço principal não respondeu a tempo");
  // The read posted above runs harmlessly once a loop runs.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(area_.ler_texto(Chamador::linha_principal), "antes");
}


// A client of its own with one window, that reads CLIPBOARD as a given target like a paste's target does.
class ClienteX {
 public:
  ClienteX() : c_(xcb_connect(nullptr, nullptr)) {
    const xcb_screen_t* tela = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    janela_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, janela_, tela->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      tela->root_visual, 0, nullptr);
    xcb_flush(c_);
  }
  ~ClienteX() { xcb_disconnect(c_); }
  xcb_window_t janela() const { return janela_; }
  // Asks from a second window of the same client, as a program asks from a window other than its top level.
  std::optional<std::string> ler(const char* alvo, const char* selecao = "CLIPBOARD") {
    auto atomo = [&](const char* nome) {
      auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(nome)), nome),
                                      nullptr);
      const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
      std::free(r);
      return a;
    };
    const xcb_screen_t* tela = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    const xcb_window_t outra = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, outra, tela->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      tela->root_visual, 0, nullptr);
    const xcb_atom_t destino = atomo("VOZELO_LIDO");
    xcb_convert_selection(c_, outra, atomo(selecao), atomo(alvo), destino, XCB_CURRENT_TIME);
    xcb_flush(c_);
    std::optional<std::string> lido;
    const auto prazo = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < prazo) {
      xcb_generic_event_t* e = xcb_poll_for_event(c_);
      if (!e) {
        pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
        (void)poll(&p, 1, 100);
        continue;
      }
      const bool fim = (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
      if (fim && reinterpret_cast<xcb_selection_notify_event_t*>(e)->property != xcb_atom_t{XCB_ATOM_NONE}) {
        auto* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 1, outra, destino, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
        if (r) lido = std::string(static_cast<const char*>(xcb_get_property_value(r)),
                                  static_cast<std::size_t>(xcb_get_property_value_length(r)));
        std::free(r);
      }
      std::free(e);
      if (fim) break;
    }
    xcb_destroy_window(c_, outra);
    xcb_flush(c_);
    return lido;
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t janela_ = 0;
};

// Who asked is told apart: a clipboard manager (another program) reading the dictated text leaves the paste
// waiting for its target; the target's own program, asking from any of its windows, ends the wait. The
// managers' marks (the common one and CopyQ 6's) are offered beside the text. PRIMARY, which the xterm family pastes, keeps its own account
// by the same rules.
TEST_F(AreaDeTransferenciaGtkTeste, SoOPedidoDoProgramaAlvoContaComoEntregue) {
  struct Selecao {
    const char* nome;
    const char* do_xclip;
    std::expected<void, std::string> (AreaDeTransferenciaGtk::*escrever)(std::string_view, Chamador);
    EntregaDoDitado (AreaDeTransferenciaGtk::*entrega)(IdDeJanela) const;
  };
  for (const Selecao& s : {Selecao{"CLIPBOARD", "clipboard", &AreaDeTransferenciaGtk::escrever_ditado,
                                   &AreaDeTransferenciaGtk::entrega_do_ditado},
                           Selecao{"PRIMARY", "primary", &AreaDeTransferenciaGtk::escrever_ditado_na_primaria,
                                   &AreaDeTransferenciaGtk::entrega_do_ditado_na_primaria}}) {
    SCOPED_TRACE(s.nome);
    ClienteX alvo;
    const auto escrever = [&](std::string_view t) { return (area_.*s.escrever)(t, Chamador::outra_linha); };
    const auto entrega = [&](IdDeJanela j) { return (area_.*s.entrega)(j); };
    // The manager is another program (xclip): a client of the target's own process would count as it.
    const auto gerente_le = [&](const char* alvo_da_leitura) { return lido_por_outro_programa(alvo_da_leitura, s.do_xclip); };
    numa_linha_de_trabalho([&] {
      ASSERT_TRUE(escrever("ditado").has_value());
      for (const auto& [marca, valor] : {std::pair{"x-kde-passwordManagerHint", "secret"},
                                         std::pair{"application/x-copyq-hidden", "1"}})
        EXPECT_EQ(gerente_le(marca), valor) << marca;
      EXPECT_EQ(gerente_le("UTF8_STRING"), "ditado");
      EXPECT_EQ(entrega(alvo.janela()), EntregaDoDitado::esperando);
      EXPECT_EQ(entrega(0), EntregaDoDitado::entregue);
      EXPECT_EQ(alvo.ler("UTF8_STRING", s.nome), "ditado");
      EXPECT_EQ(entrega(alvo.janela()), EntregaDoDitado::entregue);

      // Another program taking the selection is said so; our own next write is not that.
      ASSERT_TRUE(escrever("outro").has_value());
      ASSERT_TRUE(escrever("mais um").has_value());
      EXPECT_EQ(entrega(alvo.janela()), EntregaDoDitado::esperando);
      teste::PastaTemporaria pasta;
      pasta.escrever(pasta / "novo.txt", "copiado agora");
      teste::ProcessoFilho dono({"xclip", "-quiet", "-selection", s.do_xclip, "-i", (pasta / "novo.txt").string()},
                                false, true);
      EXPECT_TRUE(teste::aguardar_ate([&] { return entrega(0) == EntregaDoDitado::substituido; }));
    });
  }
}

// A picture, its markup, a file list and the text (one form past the size of one X request, sent in
// increments) are offered back byte for byte, are read back form by form from another program's
// clipboard, and the program's keeper serves the same after the program is gone.
TEST_F(AreaDeTransferenciaGtkTeste, TodasAsFormasVoltamEAGuardaAsServeDepoisDoFim) {
  std::string grande(3u << 20, '\0');
  for (std::size_t i = 0; i < grande.size(); ++i) grande[i] = static_cast<char>(i * 7 + i / 4096);
  const ConteudoDaArea copiado{{{"image/png", "image/png", grande},
                                {"text/html", "text/html", "<b>negrito</b> e <i>itálico</i>"},
                                {"text/uri-list", "text/uri-list", "file:///tmp/a%20b.txt\r\n"},
                                {"UTF8_STRING", "UTF8_STRING", "negrito e itálico"}}};
  AreaDeTransferenciaGtk area{laco_, std::chrono::seconds(60), VOZELO_GUARDA_DA_AREA};
  auto lido_como = [](const char* alvo) { return lido_por_outro_programa(alvo); };
  numa_linha_de_trabalho([&] {
    ASSERT_TRUE(area.escrever_conteudo(copiado, Chamador::outra_linha).has_value());
    for (const auto& f : copiado.formas) EXPECT_EQ(lido_como(f.alvo.c_str()), f.bytes) << f.alvo;
    // Read back from another program's clipboard: xclip offers one form at a time.
    teste::PastaTemporaria pasta;
    pasta.escrever(pasta / "pagina.html", "<p>de fora</p>");
    {
      teste::ProcessoFilho dono({"xclip", "-quiet", "-selection", "clipboard", "-t", "text/html", "-i",
                                 (pasta / "pagina.html").string()},
                                false, true);
      ASSERT_TRUE(teste::aguardar_ate([&] {
        const auto c = area.ler_conteudo(Chamador::outra_linha);
        return c && c->forma("text/html") && *c->forma("text/html") == "<p>de fora</p>";
      }));
    }
    ASSERT_TRUE(area.escrever_conteudo(copiado, Chamador::outra_linha).has_value());
    const auto meu = area.ler_conteudo(Chamador::outra_linha);
    ASSERT_TRUE(meu.has_value()) << meu.error();
    for (const auto& f : copiado.formas) {
      ASSERT_TRUE(meu->forma(f.alvo)) << f.alvo;
      EXPECT_EQ(*meu->forma(f.alvo), f.bytes) << f.alvo;
    }
  });
  ASSERT_EQ(area.guardar_ao_sair(), true);
  for (const auto& f : copiado.formas) EXPECT_EQ(lido_como(f.alvo.c_str()), f.bytes) << f.alvo;
  // A new copy ends the keeper; the clipboard is the new owner's.
  teste::PastaTemporaria pasta;
  pasta.escrever(pasta / "novo.txt", "novo");
  teste::ProcessoFilho dono({"xclip", "-quiet", "-selection", "clipboard", "-i", (pasta / "novo.txt").string()},
                            false, true);
  EXPECT_TRUE(teste::aguardar_ate([&] { return lido_por_outro_cliente(5s) == "novo"; }));
}

}  // namespace
}  // namespace vozelo::plataforma::linux

// --- Large and unreadable copies -----------------------------------------------------------------------

namespace vozelo::plataforma::linux {
namespace {

// An owner of CLIPBOARD on a connection of its own that lists a picture (and nothing else) and either
// refuses to hand it over, as a program does whose data went away, or hands it over slowly: in increments
// of 256 KiB, each sent `pausa` after the reader took the previous one, as a busy program serving a large
// copy does.
class DonoDeTeste {
 public:
  // No bytes: every request for the picture is refused.
  explicit DonoDeTeste(std::optional<std::string> imagem, std::chrono::milliseconds pausa = {})
      : c_(xcb_connect(nullptr, nullptr)), imagem_(std::move(imagem)), pausa_(pausa) {
    janela_ = janela_de_selecao(c_);
    clipboard_ = atomo_de(c_, "CLIPBOARD");
    alvos_ = atomo_de(c_, "TARGETS");
    png_ = atomo_de(c_, "image/png");
    incr_ = atomo_de(c_, "INCR");
    xcb_set_selection_owner(c_, janela_, clipboard_, XCB_CURRENT_TIME);
    pronto_ = dono_da_selecao(c_, clipboard_) == janela_;
    linha_ = std::jthread([this](std::stop_token parar) { servir(parar); });
  }
  ~DonoDeTeste() {
    linha_.request_stop();
    linha_.join();
    xcb_disconnect(c_);
  }
  bool pronto() const { return pronto_; }

 private:
  static constexpr std::size_t kPedaco = 256u << 10;

  void servir(std::stop_token parar) {
    while (!parar.stop_requested()) {
      xcb_generic_event_t* e = xcb_poll_for_event(c_);
      if (!e) {
        pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
        (void)poll(&p, 1, 20);
        continue;
      }
      const auto tipo = e->response_type & 0x7f;
      if (tipo == XCB_SELECTION_REQUEST) pedido(*reinterpret_cast<xcb_selection_request_event_t*>(e));
      if (tipo == XCB_PROPERTY_NOTIFY) continuar(*reinterpret_cast<xcb_property_notify_event_t*>(e));
      xcb_flush(c_);
      std::free(e);
    }
  }
  void pedido(const xcb_selection_request_event_t& p) {
    if (p.target == alvos_) {
      const xcb_atom_t lista[] = {alvos_, png_};
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, p.requestor, p.property, XCB_ATOM_ATOM, 32, 2, lista);
      return responder_ao_pedido(c_, p, p.property);
    }
    if (p.target != png_ || !imagem_) return responder_ao_pedido(c_, p, XCB_ATOM_NONE);
    const std::uint32_t mascara = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, p.requestor, XCB_CW_EVENT_MASK, &mascara);
    const auto tamanho = static_cast<std::uint32_t>(imagem_->size());
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, p.requestor, p.property, incr_, 32, 1, &tamanho);
    envio_ = {p.requestor, p.property, 0, true};
    responder_ao_pedido(c_, p, p.property);
  }
  void continuar(const xcb_property_notify_event_t& n) {
    if (!envio_.ativo || n.state != XCB_PROPERTY_DELETE || n.window != envio_.janela || n.atom != envio_.propriedade)
      return;
    std::this_thread::sleep_for(pausa_);
    const std::size_t quanto = std::min(kPedaco, imagem_->size() - envio_.feito);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, n.window, n.atom, png_, 8, static_cast<std::uint32_t>(quanto),
                        imagem_->data() + envio_.feito);
    envio_.feito += quanto;
    if (quanto == 0) envio_.ativo = false;  // the empty piece ends the transfer
  }

  struct Envio {
    xcb_window_t janela = 0;
    xcb_atom_t propriedade = 0;
    std::size_t feito = 0;
    bool ativo = false;
  };
  xcb_connection_t* c_;
  std::optional<std::string> imagem_;
  std::chrono::milliseconds pausa_;
  xcb_window_t janela_ = 0;
  xcb_atom_t clipboard_ = 0, alvos_ = 0, png_ = 0, incr_ = 0;
  Envio envio_;
  bool pronto_ = false;
  std::jthread linha_;
};

// GTK 3 leaks the buffer of the last, empty piece of every incremental (INCR) transfer it reads: one byte on
// the main thread per large form. The reads of these tests are of that kind; what the main loop allocates
// meanwhile is not counted as a leak.
class VazamentoDoGtkNoIncr {
 public:
  VazamentoDoGtkNoIncr() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
  }
  ~VazamentoDoGtkNoIncr() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  }
  VazamentoDoGtkNoIncr(const VazamentoDoGtkNoIncr&) = delete;
  VazamentoDoGtkNoIncr& operator=(const VazamentoDoGtkNoIncr&) = delete;
};

std::string bytes_de_imagem(std::size_t tamanho) {
  std::string b(tamanho, '\0');
  std::uint32_t x = 2463534242u;
  for (char& c : b) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return b;
}

struct Colagem {
  std::shared_ptr<ditado::ServicosDoDitado> servicos = std::make_shared<ditado::ServicosDoDitado>();
  plataforma::teste::AgendadorManual tarefas;
  teste::RelogioManual relogio;
  std::shared_ptr<plataforma::teste::InjetorGravado> injetor = std::make_shared<plataforma::teste::InjetorGravado>();
  explicit Colagem(std::shared_ptr<AreaDeTransferenciaGtk> area) {
    servicos->area_de_transferencia = std::move(area);
    servicos->injetor = injetor;
  }
  // The paste, and what it wrote in the log.
  std::string colar(const char* texto) {
    testing::internal::CaptureStderr();
    const auto r = ditado::colar_texto(*servicos, tarefas, relogio, texto, Chamador::outra_linha);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r) << (r ? "" : r.error());
    return log;
  }
};

// A 50 MiB picture the user had copied, from an owner that takes about 4 s to hand it over, twice the
// program's own limit: it goes on arriving, so the read is not cut off, and after the paste the whole
// picture is back on the clipboard.
TEST_F(AreaDeTransferenciaGtkTeste, UmaCopiaGrandeQueAindaChegaVoltaInteiraDepoisDaColagem) {
  const std::string imagem = bytes_de_imagem(50u << 20);
  Colagem colagem(std::make_shared<AreaDeTransferenciaGtk>(laco_, std::chrono::seconds(2)));  // the program's
  const VazamentoDoGtkNoIncr incr;
  numa_linha_de_trabalho([&] {
    DonoDeTeste dono(imagem, 20ms);
    ASSERT_TRUE(dono.pronto());
    const std::string log = colagem.colar("ditado");
    EXPECT_EQ(log.find("[colagem]"), std::string::npos) << log;
    EXPECT_EQ(lido_por_outro_programa(), "ditado");
    colagem.tarefas.avancar(ditado::kLimiteDoRestauro);
    const std::string de_volta = lido_por_outro_programa("image/png");
    EXPECT_EQ(de_volta.size(), imagem.size());
    EXPECT_TRUE(de_volta == imagem);
  });
}

// A copy that is there but cannot be kept (its owner refuses every form it lists; a picture past the bound,
// with no text to keep instead) is said in the log in Portuguese, and the paste happens all the same.
TEST_F(AreaDeTransferenciaGtkTeste, UmaCopiaQueNaoSeGuardaEDitaNoDiarioEAColagemSegue) {
  teste::PastaTemporaria pasta;
  pasta.escrever(pasta / "enorme.png", bytes_de_imagem((64u << 20) + (1u << 20)));
  Colagem colagem(std::make_shared<AreaDeTransferenciaGtk>(laco_, std::chrono::seconds(2)));
  const VazamentoDoGtkNoIncr incr;
  numa_linha_de_trabalho([&] {
    {
      DonoDeTeste dono(std::nullopt);
      ASSERT_TRUE(dono.pronto());
      const std::string log = colagem.colar("ditado um");
      EXPECT_NE(log.find("[colagem] não consegui guardar o que estava na área de transferência (o programa dono da "
                         "área de transferência não entregou o que oferece)"),
                std::string::npos)
          << log;
      EXPECT_EQ(colagem.injetor->colagens(), 1);
      EXPECT_EQ(lido_por_outro_programa(), "ditado um");
      colagem.tarefas.avancar(ditado::kLimiteDoRestauro);
    }
    teste::ProcessoFilho dono({"xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i",
                               (pasta / "enorme.png").string()},
                              false, true);
    ASSERT_TRUE(teste::aguardar_ate([&] { return lido_por_outro_programa("TARGETS").find("image/png") != std::string::npos; }));
    const std::string log = colagem.colar("ditado dois");
    EXPECT_NE(log.find("[colagem] não consegui guardar o que estava na área de transferência (o conteúdo passa de 64 "
                       "MiB e não tem texto)"),
              std::string::npos)
        << log;
    EXPECT_EQ(lido_por_outro_programa(), "ditado dois");
  });
}

}  // namespace
}  // namespace vozelo::plataforma::linux
