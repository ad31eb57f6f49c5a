// The real bar window under Xvfb with openbox: its size, place and depth, the keyboard focus it never takes,
// clicks that pass through it until adjust mode, a drag that moves it and is stored, the watcher putting it
// back on top (its cycle fired by hand), and a picture of it while recording. The bar serves the program's
// own packed pages; the page reaches the real dispatcher through the bridge.
#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <memory>
#include <string>
#include <vector>

#include "apoio/despachante_do_app.hpp"
#include "apoio/pasta_temporaria.hpp"
#include "apoio/processo_filho.hpp"
#include "apoio/relogio_manual.hpp"
#include "apoio/x11.hpp"
#include "app/aplicativo.hpp"
#include "app/comandos_das_areas.hpp"
#include "app/inicio.hpp"
#include "app/montagem_da_barra.hpp"
#include "barra/barra.hpp"
#include "barra/comandos.hpp"
#include "base/arquivo.hpp"
#include "base/json.hpp"
#include "lib/despacho.hpp"
#include "plataforma/linux/janelas_gtk.hpp"
#include "plataforma/paginas.hpp"
#include "plataforma/teste/agendador_manual.hpp"
#include "plataforma/teste/aplicacao_falsa.hpp"

namespace vozelo {
namespace {

using namespace std::chrono_literals;

// What the X server says of a window, over a connection of the test's own.
class X {
 public:
  X() : c_(xcb_connect(nullptr, nullptr)) { raiz_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
  ~X() { xcb_disconnect(c_); }
  X(const X&) = delete;
  X& operator=(const X&) = delete;

  struct Geometria {
    int x = 0, y = 0, largura = 0, altura = 0, profundidade = 0;
  };
  std::optional<Geometria> geometria(xcb_window_t w) {
    auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    if (!g) return std::nullopt;
    auto* t = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, raiz_, 0, 0), nullptr);
    Geometria r{t ? t->dst_x : 0, t ? t->dst_y : 0, g->width, g->height, g->depth};
    std::free(t);
    std::free(g);
    return r;
  }
  bool mapeada(xcb_window_t w) {
    auto* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
    const bool m = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return m;
  }
  std::vector<xcb_window_t> janelas_da_raiz(const char* propriedade) {
    std::vector<xcb_window_t> v;
    auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, raiz_, atomo(propriedade), XCB_ATOM_WINDOW, 0, 1024),
                                     nullptr);
    if (r) {
      auto* w = static_cast<xcb_window_t*>(xcb_get_property_value(r));
      v.assign(w, w + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return v;
  }
  xcb_window_t ativa() {
    const auto v = janelas_da_raiz("_NET_ACTIVE_WINDOW");
    return v.empty() ? 0 : v.front();
  }

 private:
  xcb_atom_t atomo(const char* nome) {
    auto* a = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(nome)), nome),
                                    nullptr);
    const xcb_atom_t r = a ? a->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(a);
    return r;
  }
  xcb_connection_t* c_;
  xcb_window_t raiz_;
};

xcb_window_t xid(GtkWidget* w) {
  GdkWindow* g = gtk_widget_get_window(w);
  return g ? static_cast<xcb_window_t>(GDK_WINDOW_XID(g)) : 0;
}

void xdotool(const std::string& argumentos) {
  ASSERT_EQ(std::system(("xdotool " + argumentos + " >/dev/null 2>&1").c_str()), 0) << argumentos;
}

class BarraX11 : public ::testing::Test {
 protected:
  BarraX11()
      : janelas_(plataforma::procurar_pagina),
        app_(aplicacao_, tarefas_, &janelas_, nullptr, nullptr, processo_, relogio_),
        despachante_(tarefas_, [this] { return app_.ler_estado(); }, &app_) {}

  void SetUp() override {
    static const bool gtk = gtk_init_check(nullptr, nullptr);
    ASSERT_TRUE(gtk);
    // Mapped before the window manager starts, which then takes it over with the windows it finds.
    abrir_janela_de_baixo();
    ASSERT_TRUE(rodar_ate([&] { return xid(abaixo_) && x_.mapeada(xid(abaixo_)); }));
    gerenciador_ = std::make_unique<teste::ProcessoFilho>(std::vector<std::string>{"openbox", "--sm-disable"}, false,
                                                         true);
    ASSERT_TRUE(gerenciador_->iniciou());
    ASSERT_TRUE(teste::aguardar_ate([] { return teste::ha_gerenciador_de_janelas(); }));
    auto estado = std::make_unique<app::AppState>(raiz_ / "dados");
    std::filesystem::create_directories(raiz_ / "dados");
    lib::Config c;
    c.onboarding_visto = true;
    estado->config.trocar(c);
    estado->estilos.trocar(estilos::estilos_padrao());
    app_.guardar_estado(std::move(estado));
    estado_ = app_.ler_estado();
    estado_->barra = app::montar_barra(app_, *estado_);
    app::registrar_comandos_da_barra(despachante_);
    janelas_.ao_comando([this](std::string nome, std::string args, std::string rotulo,
                               plataforma::Janelas::Responder r) {
      if (nome == "barra_pintou") ++pinturas_;
      if (nome == "ler_perfil_barra") pagina_pronta_ = true;
      app::despachar_da_pagina(despachante_, std::move(nome), std::move(args), std::move(rotulo), std::move(r));
    });
  }
  void TearDown() override {
    if (GtkWidget* w = std::exchange(abaixo_, nullptr)) gtk_widget_destroy(w);
    if (GtkWidget* w = std::exchange(acima_, nullptr)) gtk_widget_destroy(w);
    if (estado_) estado_->barra.reset();
    if (auto* b = janelas_.achar("barra")) (void)b->destruir();
    drenar();
    gerenciador_.reset();
  }

  // Runs the main loop (and the posted work) until the condition holds; the limit only keeps a broken build
  // from hanging.
  bool rodar_ate(const std::function<bool()>& condicao, std::chrono::seconds limite = 20s) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    const guint acorda = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!condicao() && std::chrono::steady_clock::now() < fim) {
      aplicacao_.rodar_postadas();
      g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(acorda);
    return condicao();
  }
  // Everything the X server has sent so far, and the work posted meanwhile, handled.
  void drenar() {
    gdk_display_sync(gdk_display_get_default());
    aplicacao_.rodar_postadas();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  xcb_window_t barra() {
    auto* j = janelas_.achar("barra");
    return j ? static_cast<xcb_window_t>(j->identificador_nativo()) : 0;
  }

  // A plain focusable window under the whole bar area that counts the presses it gets. Smaller than the
  // screen: openbox lifts an undecorated window of the screen's size into its fullscreen layer.
  void abrir_janela_de_baixo() {
    abaixo_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(abaixo_), "embaixo");
    gtk_window_set_decorated(GTK_WINDOW(abaixo_), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(abaixo_), 1200, 760);
    gtk_widget_add_events(abaixo_, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(abaixo_, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer n) -> gboolean {
                       ++*static_cast<int*>(n);
                       return TRUE;
                     }),
                     &cliques_embaixo_);
    gtk_widget_show_all(abaixo_);
    gtk_window_move(GTK_WINDOW(abaixo_), 40, 20);
    gtk_window_present(GTK_WINDOW(abaixo_));
  }

  plataforma::teste::AplicacaoFalsa aplicacao_;
  plataforma::teste::AgendadorManual tarefas_;
  teste::RelogioManual relogio_;
  app::ValoresDoProcesso processo_;
  teste::PastaTemporaria raiz_;
  plataforma::JanelasGtk janelas_;
  app::Aplicativo app_;
  teste::DespachanteDoApp despachante_;
  app::AppState* estado_ = nullptr;
  std::unique_ptr<teste::ProcessoFilho> gerenciador_;
  X x_;
  GtkWidget* abaixo_ = nullptr;
  GtkWidget* acima_ = nullptr;
  int cliques_embaixo_ = 0;
  int pinturas_ = 0;
  bool pagina_pronta_ = false;
};

TEST_F(BarraX11, JanelaDeVerdade) {
  ASSERT_TRUE(rodar_ate([&] {
    const auto todas = x_.janelas_da_raiz("_NET_CLIENT_LIST");
    return std::find(todas.begin(), todas.end(), xid(abaixo_)) != todas.end() && x_.mapeada(xid(abaixo_));
  }));
  // Asked of the window manager as a pager would: a new window's own request may lose to focus rules.
  ASSERT_TRUE(rodar_ate([&] {
    if (x_.ativa() == xid(abaixo_)) return true;
    xdotool(fmt::format("windowactivate {}", xid(abaixo_)));
    drenar();
    return x_.ativa() == xid(abaixo_);
  }));
  const xcb_window_t foco = xid(abaixo_);

  estado_->barra->agendar_criar(estado_->config.copia());
  ASSERT_TRUE(rodar_ate([&] {
    const auto g = barra() ? x_.geometria(barra()) : std::nullopt;
    return g && x_.mapeada(barra()) && g->x == 444 && g->y == 678;
  }));
  {
    const auto g = x_.geometria(barra());
    ASSERT_TRUE(g);
    EXPECT_EQ(std::pair(g->largura, g->altura), std::pair(392, 112));
    EXPECT_EQ(g->profundidade, 32);
  }
  EXPECT_EQ(x_.ativa(), foco) << "showing the bar takes no focus";
  drenar();  // the bar has seen its own map

  // The bar while recording, as the screen shows it (no compositor here: the corners are black),
  // then idle again.
  ASSERT_TRUE(rodar_ate([&] { return pagina_pronta_; }));
  const int antes = pinturas_;
  janelas_.entregar("vozelo:estado", R"({"estado":"gravando","texto":null,"erro":null,"ms":null,"travado":false})");
  janelas_.entregar("vozelo:nivel", "0.6");
  // The picture waits for the page's paint report (two frames after leaving idle); it is a record to look
  // at, so a slow frame only makes it later.
  rodar_ate([&] { return pinturas_ > antes; });
  drenar();
  const std::filesystem::path artefatos = VOZELO_ARTEFATOS;
  std::filesystem::create_directories(artefatos);
  const auto g = x_.geometria(barra());
  ASSERT_TRUE(g);
  const auto imagem = artefatos / "barra_janela_gravando.png";
  const std::string recorte = fmt::format("{}x{}+{}+{}", g->largura, g->altura, g->x, g->y);
  // The web view presents its frame a while after the page's report, and only while the main loop runs (a
  // picture taken at once came out black): the screen is read every 300 ms of running loop until the bar
  // shows something and two reads in a row agree.
  const auto cru = artefatos / "barra_janela_gravando.rgb";
  std::string anterior;
  auto proxima = std::chrono::steady_clock::now() + 300ms;
  rodar_ate([&] {
    if (std::chrono::steady_clock::now() < proxima) return false;
    proxima = std::chrono::steady_clock::now() + 300ms;
    if (std::system(fmt::format("import -window root -crop {} 'rgb:{}' >/dev/null 2>&1", recorte, cru.string()).c_str()))
      return false;
    std::string agora = base::ler_arquivo(cru).value_or("");
    const bool pronta = agora.find_first_not_of('\0') != std::string::npos && agora == anterior;
    anterior = std::move(agora);
    return pronta;
  });
  std::filesystem::remove(cru);
  const std::string capturar = fmt::format("import -window root -crop {} '{}' >/dev/null 2>&1", recorte, imagem.string());
  EXPECT_EQ(std::system(capturar.c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(imagem));
  janelas_.entregar("vozelo:estado", R"({"estado":"ocioso","texto":null,"erro":null,"ms":null,"travado":false})");
  drenar();

  // Outside adjust mode a click on the bar lands on the window below it.
  xdotool("mousemove 640 734 click 1");
  ASSERT_TRUE(rodar_ate([&] { return cliques_embaixo_ == 1; }));
  EXPECT_EQ(x_.ativa(), foco);

  // In adjust mode the bar takes the click, and still not the focus.
  barra::barra_ajustar(*estado_->barra, estado_->config, true);
  drenar();
  xdotool("mousemove 640 734 click 1");
  // A click beside the bar comes after it: once that one is counted, the first would have been too.
  xdotool("mousemove 100 100 click 1");
  ASSERT_TRUE(rodar_ate([&] { return cliques_embaixo_ >= 2; }));
  EXPECT_EQ(cliques_embaixo_, 2);
  EXPECT_EQ(x_.ativa(), foco);

  // A drag moves it; fixing the position stores where it ended.
  xdotool("mousemove 640 734 mousedown 1");
  drenar();
  for (int i = 1; i <= 10; ++i) {
    xdotool(fmt::format("mousemove {} {}", 640 - 20 * i, 734 - 40 * i));
    drenar();
  }
  xdotool("mouseup 1");
  ASSERT_TRUE(rodar_ate([&] {
    const auto onde = x_.geometria(barra());
    return onde && onde->x == 444 - 200 && onde->y == 678 - 400;
  })) << x_.geometria(barra())->x << "," << x_.geometria(barra())->y;
  const auto fixada = barra::barra_fixar_posicao(*estado_->barra, estado_->config, estado_->pasta_de_dados);
  ASSERT_TRUE(fixada && *fixada);
  EXPECT_EQ(**fixada, std::pair(244, 278));
  const auto c = estado_->config.copia();
  EXPECT_EQ(std::tuple(c.barra_ancora, c.barra_x, c.barra_y), std::tuple(std::string("livre"), 244, 278));
  barra::barra_ajustar(*estado_->barra, estado_->config, false);
  drenar();
  EXPECT_EQ(x_.ativa(), foco);

  // A window kept above that is raised over the bar is under it again after one watcher cycle.
  estado_->barra->mostrar();
  drenar();
  acima_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(acima_), "por cima");
  gtk_window_set_default_size(GTK_WINDOW(acima_), 400, 300);
  gtk_window_set_keep_above(GTK_WINDOW(acima_), TRUE);
  gtk_window_set_accept_focus(GTK_WINDOW(acima_), FALSE);
  gtk_window_set_focus_on_map(GTK_WINDOW(acima_), FALSE);
  gtk_widget_show_all(acima_);
  gtk_window_move(GTK_WINDOW(acima_), 200, 200);
  const auto ordem = [&] {
    const auto pilha = x_.janelas_da_raiz("_NET_CLIENT_LIST_STACKING");
    const auto a = std::find(pilha.begin(), pilha.end(), xid(acima_));
    const auto b = std::find(pilha.begin(), pilha.end(), barra());
    return std::pair(a == pilha.end() ? -1 : a - pilha.begin(), b == pilha.end() ? -1 : b - pilha.begin());
  };
  ASSERT_TRUE(rodar_ate([&] {
    const auto [a, b] = ordem();
    return a >= 0 && b >= 0 && a > b;
  }));
  tarefas_.avancar(700ms);
  ASSERT_TRUE(rodar_ate([&] {
    const auto [a, b] = ordem();
    return b > a;
  }, 2s));
  gtk_widget_destroy(std::exchange(acima_, nullptr));
  EXPECT_EQ(x_.ativa(), foco);

}

}  // namespace
}  // namespace vozelo
