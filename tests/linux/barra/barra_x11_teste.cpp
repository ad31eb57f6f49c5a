// The real bar window under Xvfb with openbox: its size, place and depth, the keyboard focus it never takes,
// clicks that pass through it until adjust mode, a drag by its page that moves it, lands on the work area's
// centre when dropped near it, is stored and is where a new window goes, the watcher putting it
// back on top (its cycle fired by hand), a picture of it while recording (also with the desktop's fonts at 120 and
// 144 DPI, where the window grows with its page), and, without a compositor, the
// window cut to what its page paints in each phase. The bar serves the program's
// own packed pages; the page reaches the real dispatcher through the bridge.
#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apoio/despachante_do_app.hpp"
#include "apoio/pasta_temporaria.hpp"
#include "apoio/processo_filho.hpp"
#include "apoio/relogio_manual.hpp"
#include "apoio/x11.hpp"
#include "nucleo/aplicar_config.hpp"
#include "nucleo/aplicativo.hpp"
#include "app/facilidades.hpp"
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
    auto estado = std::make_unique<nucleo::AppState>(raiz_ / "dados");
    std::filesystem::create_directories(raiz_ / "dados");
    lib::Config c;
    c.onboarding_visto = true;
    estado->config.trocar(c);
    estado->estilos.trocar(estilos::estilos_padrao());
    app_.guardar_estado(std::move(estado));
    estado_ = app_.ler_estado();
    estado_->barra = app::montar_barra(app_, *estado_);
    barra::registrar_comandos(despachante_);
    app::registrar_comandos_do_shell(despachante_);
    janelas_.ao_comando([this](std::string nome, base::json::Valor args, std::string rotulo,
                               plataforma::Janelas::Responder r) {
      if (nome == "plugin:janela|forma") forma_ = base::json::compacto(args);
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

  // A plain focusable window under the whole bar area (20 to 796 down, the bar at the bottom ends at 790)
  // that counts the presses it gets. Smaller than the screen: openbox lifts an undecorated window of the
  // screen's size into its fullscreen layer.
  void abrir_janela_de_baixo() {
    abaixo_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(abaixo_), "embaixo");
    gtk_window_set_decorated(GTK_WINDOW(abaixo_), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(abaixo_), 1200, 776);
    gtk_widget_add_events(abaixo_, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(abaixo_, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer n) -> gboolean {
                       ++*static_cast<int*>(n);
                       return TRUE;
                     }),
                     &cliques_embaixo_);
    // Painted a colour the bar never uses, so what shows through the bar is told apart from what it paints.
    gtk_widget_set_app_paintable(abaixo_, TRUE);
    g_signal_connect(abaixo_, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) -> gboolean {
                       cairo_set_source_rgb(cr, 1, 0, 1);
                       cairo_paint(cr);
                       return TRUE;
                     }),
                     nullptr);
    gtk_widget_show_all(abaixo_);
    gtk_window_move(GTK_WINDOW(abaixo_), 40, 20);
    gtk_window_present(GTK_WINDOW(abaixo_));
  }

  plataforma::teste::AplicacaoFalsa aplicacao_;
  plataforma::teste::AgendadorManual tarefas_;
  teste::RelogioManual relogio_;
  nucleo::ValoresDoProcesso processo_;
  teste::PastaTemporaria raiz_;
  plataforma::JanelasGtk janelas_;
  nucleo::Aplicativo app_;
  teste::DespachanteDoApp despachante_;
  nucleo::AppState* estado_ = nullptr;
  std::unique_ptr<teste::ProcessoFilho> gerenciador_;
  X x_;
  GtkWidget* abaixo_ = nullptr;
  GtkWidget* acima_ = nullptr;
  int cliques_embaixo_ = 0;
  std::string forma_;  // the arguments of the page's last "plugin:janela|forma"
  int pinturas_ = 0;
  bool pagina_pronta_ = false;
};

// The bar where the screen shows it now, saved as `nome` in the build's pictures once two reads in a row agree
// (the web view presents its frame a while after the page's paint report).
void fotografar_barra(X& x, xcb_window_t barra, const std::string& nome, const std::function<bool(const std::function<bool()>&)>& rodar) {
  const std::filesystem::path artefatos = VOZELO_ARTEFATOS;
  std::filesystem::create_directories(artefatos);
  const auto g = x.geometria(barra);
  ASSERT_TRUE(g);
  const std::string recorte = fmt::format("{}x{}+{}+{}", g->largura, g->altura, g->x, g->y);
  const auto cru = artefatos / (nome + ".rgb");
  std::string anterior;
  auto proxima = std::chrono::steady_clock::now() + 300ms;
  rodar([&] {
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
  const auto imagem = artefatos / (nome + ".png");
  EXPECT_EQ(std::system(fmt::format("import -window root -crop {} '{}' >/dev/null 2>&1", recorte, imagem.string()).c_str()), 0);
}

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

  // The bar while recording, as the screen shows it (no compositor here: the window is cut to the pill),
  // then idle again.
  ASSERT_TRUE(rodar_ate([&] { return pagina_pronta_; }));
  const int antes = pinturas_;
  janelas_.entregar("vozelo:estado", R"({"estado":"gravando","texto":null,"erro":null,"ms":null,"travado":false})");
  janelas_.entregar("vozelo:nivel", "0.6");
  // The picture waits for the page's paint report (two frames after leaving idle); it is a record to look
  // at, so a slow frame only makes it later.
  rodar_ate([&] { return pinturas_ > antes; });
  drenar();
  // The web view presents its frame a while after the page's report, and only while the main loop runs (a
  // picture taken at once came out black).
  fotografar_barra(x_, barra(), "barra_janela_gravando", [&](const auto& f) { return rodar_ate(f); });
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

  // A drag moves it by the pointer's travel, far from the centre.
  const auto arrastar = [&](int de_x, int de_y, int dx, int dy) {
    xdotool(fmt::format("mousemove {} {} mousedown 1", de_x, de_y));
    drenar();
    for (int i = 1; i <= 10; ++i) {
      xdotool(fmt::format("mousemove {} {}", de_x + dx * i / 10, de_y + dy * i / 10));
      drenar();
    }
    xdotool("mouseup 1");
  };
  const auto em = [&](int x, int y) {
    return rodar_ate([&] {
      const auto onde = x_.geometria(barra());
      return onde && onde->x == x && onde->y == y;
    });
  };
  const auto onde = [&] {
    const auto agora = x_.geometria(barra());
    return agora ? fmt::format("{},{}", agora->x, agora->y) : std::string("sem janela");
  };
  arrastar(640, 734, -200, -400);
  ASSERT_TRUE(em(444 - 200, 678 - 400)) << onde();
  // Dropped 10 px right of the work area's centre and 9 px below it, it lands on the centre (444, 344).
  arrastar(440, 334, 210, 75);
  ASSERT_TRUE(em(444, 344)) << onde();
  // Fixing the position stores where it ended; a new window (as after a restart, from the file) goes there.
  const auto fixada = barra::barra_fixar_posicao(
      *estado_->barra, lib::MudancaDaConfig{[this](const auto& mudar) { return nucleo::mudar_config(app_, *estado_, mudar); }});
  ASSERT_TRUE(fixada && *fixada);
  EXPECT_EQ(**fixada, std::pair(444, 344));
  const auto c = lib::carregar_config(estado_->pasta_de_dados, [](std::string_view) { return true; });
  EXPECT_EQ(std::tuple(c.barra_ancora, c.barra_x, c.barra_y), std::tuple(std::string("livre"), 444, 344));
  barra::barra_ajustar(*estado_->barra, estado_->config, false);
  drenar();
  EXPECT_EQ(x_.ativa(), foco);
  (void)janelas_.achar("barra")->destruir();
  drenar();
  ASSERT_EQ(barra(), 0u);
  estado_->barra->agendar_criar(c);
  ASSERT_TRUE(rodar_ate([&] { return barra() && x_.mapeada(barra()); }));
  ASSERT_TRUE(em(444, 344)) << onde();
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

// A desktop whose fonts are set larger (Xft.dpi 120 and 144, as laptops ship; GTK's setting is what the
// desktop's settings daemon changes): the page grows by it and so does the window, at the anchor's place.
TEST_F(BarraX11, FonteMaiorDaAreaDeTrabalhoCresceAJanelaComAPagina) {
  struct Caso {
    int dpi;
    int x, y, largura, altura;
  } casos[] = {{96, 444, 678, 392, 112}, {120, 395, 648, 490, 140}, {144, 346, 617, 588, 168}};
  ASSERT_TRUE(rodar_ate([&] { return x_.mapeada(xid(abaixo_)); }));
  estado_->barra->agendar_criar(estado_->config.copia());
  ASSERT_TRUE(rodar_ate([&] { return barra() && x_.mapeada(barra()) && pagina_pronta_; }));
  for (const auto& c : casos) {
    g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", c.dpi * 1024, nullptr);
    EXPECT_TRUE(rodar_ate([&] {
      const auto g = x_.geometria(barra());
      return g && g->x == c.x && g->y == c.y && g->largura == c.largura && g->altura == c.altura;
    })) << c.dpi;
    const int antes = pinturas_;
    janelas_.entregar("vozelo:estado", R"({"estado":"gravando","texto":null,"erro":null,"ms":null,"travado":false})");
    janelas_.entregar("vozelo:nivel", "0.6");
    rodar_ate([&] { return pinturas_ > antes; });
    drenar();
    fotografar_barra(x_, barra(), fmt::format("barra_dpi_{}_gravando", c.dpi), [&](const auto& f) { return rodar_ate(f); });
    janelas_.entregar("vozelo:estado", R"({"estado":"ocioso","texto":null,"erro":null,"ms":null,"travado":false})");
    drenar();
  }
  // Back to 96 for the tests after this one: once the bar is at its place for it again and its page has
  // painted once more, the web process has the setting too.
  g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", 96 * 1024, nullptr);
  EXPECT_TRUE(rodar_ate([&] {
    const auto g = x_.geometria(barra());
    return g && g->x == 444 && g->y == 678;
  }));
  const int antes = pinturas_;
  janelas_.entregar("vozelo:estado", R"({"estado":"gravando","texto":null,"erro":null,"ms":null,"travado":false})");
  rodar_ate([&] { return pinturas_ > antes; });
  janelas_.entregar("vozelo:estado", R"({"estado":"ocioso","texto":null,"erro":null,"ms":null,"travado":false})");
  drenar();
}


}  // namespace
}  // namespace vozelo

namespace vozelo {
namespace {

// The screen as the X server holds it now (no compositor: what is on screen is what the root window shows;
// with one, what the compositor last drew there).
struct Foto {
  Foto(int x, int y, int largura, int altura)
      : x0(x), y0(y), p(gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, largura, altura)) {}
  ~Foto() {
    if (p) g_object_unref(p);
  }
  Foto(const Foto&) = delete;
  Foto& operator=(const Foto&) = delete;
  // RGB of the root pixel (x, y), which must lie in the picture.
  std::array<int, 3> em(int x, int y) const {
    const guchar* l = gdk_pixbuf_read_pixels(p) + (y - y0) * gdk_pixbuf_get_rowstride(p) +
                      (x - x0) * gdk_pixbuf_get_n_channels(p);
    return {l[0], l[1], l[2]};
  }
  std::string bytes() const {
    return p ? std::string(reinterpret_cast<const char*>(gdk_pixbuf_read_pixels(p)), gdk_pixbuf_get_byte_length(p))
             : std::string();
  }
  int x0, y0;
  GdkPixbuf* p;
};

constexpr std::array<int, 3> kMagenta{255, 0, 255};
constexpr int kX = 444, kY = 678, kL = 392, kA = 112;  // the bar window, bottom centre

// The largest difference of one colour channel between two pictures of the same place and size, and where,
// among the pixels `conta` takes (all by default).
struct Diferenca {
  int maior = 0, x = 0, y = 0;
};
Diferenca diferenca(const Foto& a, const Foto& b, const std::function<bool(int, int)>& conta = {}) {
  Diferenca d;
  const int l = gdk_pixbuf_get_width(a.p), h = gdk_pixbuf_get_height(a.p);
  for (int y = a.y0; y < a.y0 + h; ++y)
    for (int x = a.x0; x < a.x0 + l; ++x) {
      if (conta && !conta(x, y)) continue;
      const auto p = a.em(x, y), q = b.em(x, y);
      for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - q[c]) > d.maior) d = {std::abs(p[c] - q[c]), x, y};
    }
  return d;
}

// The phases pictured, in this order: the events that bring each one, and the width range of the pill it
// paints. The error comes twice: first over nothing (the bar was hidden), then over the transcribing pill,
// which must not show through it.
struct Fase {
  const char* nome;
  std::vector<std::pair<const char*, const char*>> eventos;
  int minima, maxima;
};
constexpr const char* kErro =
    R"({"estado":"erro","texto":null,"erro":"microfone: nenhum microfone encontrado","ms":null,"travado":false})";
const std::vector<Fase>& fases() {
  static const std::vector<Fase> todas{
      // Idle with the settings' "always shown" (the page's profile read at load): the bubble alone.
      {"parado", {}, 30, 50},
      {"oculta",
       {{"vozelo:barra", R"({"atalho":"Win+Alt","modo":"prompt","modo_rotulo":"Prompt de IA","sempre":false,"tema":"escuro"})"}},
       0, 0},
      {"erro_sozinho", {{"vozelo:estado", kErro}}, 150, kL},
      {"gravando",
       {{"vozelo:estado", R"({"estado":"gravando","texto":null,"erro":null,"ms":null,"travado":false})"},
        {"vozelo:nivel", "0.6"}},
       150, kL},
      {"transcrevendo", {{"vozelo:estado", R"({"estado":"transcrevendo","texto":null,"erro":null,"ms":null,"travado":false})"}}, 120, kL},
      {"erro", {{"vozelo:estado", kErro}}, 150, kL},
      {"claro_pronto",
       {{"vozelo:barra", R"({"atalho":"Win+Alt","modo":"prompt","modo_rotulo":"Prompt de IA","sempre":true,"tema":"claro"})"},
        {"vozelo:estado", R"({"estado":"ocioso","texto":"uma duas três","erro":null,"ms":1420,"travado":false})"}},
       120, kL},
  };
  return todas;
}

class BarraX11PorFase : public BarraX11 {
 protected:
  // The page's last reported shape, in root pixels; none before the first.
  std::optional<plataforma::Retangulo> forma() const {
    auto f = base::json::ler(forma_);
    if (!f) return std::nullopt;
    const auto num = [&](const char* k) {
      const auto* v = f->membro(k);
      return v && v->inteiro() ? static_cast<int>(*v->inteiro()->como_i64()) : -1;
    };
    return plataforma::Retangulo{kX + num("x"), kY + num("y"), num("largura"), num("altura")};
  }
  // The page's entrances and fades run on its own clock: the main loop turns until two pictures of the bar
  // 100 ms apart agree (at most 2 s: the transcribing trace never rests).
  void assentar() {
    std::string antes;
    for (int i = 0; i < 20; ++i) {
      const auto fim = std::chrono::steady_clock::now() + 100ms;
      rodar_ate([&] { return std::chrono::steady_clock::now() >= fim; });
      std::string agora = Foto(kX, kY, kL, kA).bytes();
      if (agora.empty() || agora == antes) return;
      antes = std::move(agora);
    }
  }
  void fotografar(const std::string& nome) {
    const std::filesystem::path artefatos = VOZELO_ARTEFATOS;
    std::filesystem::create_directories(artefatos);
    const Foto foto(kX - 20, kY - 20, kL + 40, kA + 40);
    ASSERT_TRUE(foto.p);
    EXPECT_TRUE(gdk_pixbuf_save(foto.p, (artefatos / (nome + ".png")).c_str(), "png", nullptr, nullptr));
  }
  void criar_barra() {
    estado_->barra->agendar_criar(estado_->config.copia());
    ASSERT_TRUE(rodar_ate([&] {
      const auto g = barra() ? x_.geometria(barra()) : std::nullopt;
      return g && x_.mapeada(barra()) && g->x == kX && g->y == kY && pagina_pronta_;
    }));
  }
  // Each phase paints alone: inside the pill's rounded outline (less the smoothed rim, which blends with
  // whatever lay there) the error over the transcribing pill is, pixel for pixel, the error over nothing.
  void conferir_erros(const Foto& sozinho, const Foto& depois) {
    ASSERT_TRUE(sozinho.p && depois.p);
    const auto f = forma();
    ASSERT_TRUE(f && f->largura > f->altura) << forma_;
    const double r = f->altura / 2.0, cy = f->y + r, x0 = f->x + r, x1 = f->x + f->largura - r;
    const auto dentro = [&](int x, int y) {
      const double px = x + 0.5, py = y + 0.5, dx = px < x0 ? x0 - px : px > x1 ? px - x1 : 0;
      return std::hypot(dx, py - cy) <= r - 2;
    };
    const Diferenca d = diferenca(sozinho, depois, dentro);
    EXPECT_LE(d.maior, 2) << "a fase anterior aparece atrás do erro em " << d.x << "," << d.y;
  }
};

// Without a compositor the bar is cut to what its page paints: every pixel of its window outside the pill
// shows the window below, in each phase, the pill's own corners too; where the pill is not, the pointer
// reaches the window below even in adjust mode. The pictures land in build/artefatos/barra_sem_compositor_*.
TEST_F(BarraX11PorFase, SemCompositorSoAPilulaCobreOQueEstaEmbaixo) {
  ASSERT_FALSE(gdk_screen_is_composited(gdk_screen_get_default()));
  criar_barra();

  // Whether the screen shows the page's last reported shape: magenta all round it and at its rounded-off
  // corners, the pill at its middle; nothing but magenta when it paints nothing. The width reported must lie
  // in [minima, maxima].
  std::string visto;
  const auto confere = [&](int minima, int maxima) {
    const auto f = forma();
    visto = forma_;
    if (!f || f->largura < minima || f->largura > maxima) return false;
    const int fx = f->x, fy = f->y, fl = f->largura, fa = f->altura;
    drenar();
    const Foto foto(kX, kY, kL, kA);
    if (!foto.p) return false;
    for (int y = kY; y < kY + kA; ++y)
      for (int x = kX; x < kX + kL; ++x) {
        const bool fora = x < fx - 1 || x > fx + fl || y < fy - 1 || y > fy + fa;
        if (fora && foto.em(x, y) != kMagenta) return false;
      }
    if (fl == 0) return true;
    for (const auto& [x, y] : {std::pair(fx, fy), std::pair(fx + fl - 1, fy), std::pair(fx, fy + fa - 1),
                              std::pair(fx + fl - 1, fy + fa - 1)})
      if (foto.em(x, y) != kMagenta) return false;
    // Painted: along the pill's middle row nothing shows through, and the page has drawn there (what the
    // X server holds for a window its page has not drawn yet is black).
    bool desenhada = false;
    for (int x = fx + 2; x < fx + fl - 2; ++x) {
      const auto cor = foto.em(x, fy + fa / 2);
      if (cor == kMagenta) return false;
      desenhada = desenhada || cor != std::array<int, 3>{0, 0, 0};
    }
    return desenhada;
  };
  std::optional<Foto> erro_sozinho;
  for (const Fase& fase : fases()) {
    for (const auto& [evento, dados] : fase.eventos) janelas_.entregar(evento, dados);
    // Latched: the level trace and the entrance keep changing the picture after it first agrees.
    bool visto_certo = false;
    rodar_ate([&] { return visto_certo = visto_certo || confere(fase.minima, fase.maxima); }, 10s);
    EXPECT_TRUE(visto_certo) << fase.nome << ": " << visto;
    assentar();
    EXPECT_TRUE(confere(fase.minima, fase.maxima)) << fase.nome << " depois de assentar: " << visto;
    fotografar(std::string("barra_sem_compositor_") + fase.nome);
    if (fase.nome == std::string_view("erro_sozinho")) erro_sozinho.emplace(kX, kY, kL, kA);
    if (fase.nome == std::string_view("erro")) conferir_erros(*erro_sozinho, Foto(kX, kY, kL, kA));
  }

  // Adjust mode: the pill takes the click, the rest of the window lets it through.
  barra::barra_ajustar(*estado_->barra, estado_->config, true);
  bool em_ajuste = false;
  rodar_ate([&] { return em_ajuste = em_ajuste || confere(200, kL); }, 10s);
  ASSERT_TRUE(em_ajuste) << visto;
  assentar();
  fotografar("barra_sem_compositor_ajuste");
  const int antes = cliques_embaixo_;
  xdotool(fmt::format("mousemove {} {} click 1", kX + 3, kY + 3));
  ASSERT_TRUE(rodar_ate([&] { return cliques_embaixo_ == antes + 1; }, 5s));
  xdotool(fmt::format("mousemove {} {} click 1", kX + kL / 2, kY + kA / 2));
  xdotool(fmt::format("mousemove {} {} click 1", kX + kL - 3, kY + kA - 3));
  ASSERT_TRUE(rodar_ate([&] { return cliques_embaixo_ >= antes + 2; }, 5s));
  EXPECT_EQ(cliques_embaixo_, antes + 2);
}

// With a compositor too the window is cut to what its page paints now: the hidden bar shows nothing at all,
// and each phase's pill paints alone. The pictures land in build/artefatos/barra_com_compositor_*. Last of
// the file: the compositor it starts would mislead the tests after it.
TEST_F(BarraX11PorFase, ComCompositorCadaFasePintaSozinha) {
  // Drawn with XRender (no GL here), with none of a user's settings.
  teste::ProcessoFilho compositor({"picom", "--backend", "xrender", "--config", "/dev/null"}, false, true);
  ASSERT_TRUE(compositor.iniciou()) << "picom (scripts/dependencias) não está instalado";
  ASSERT_TRUE(rodar_ate([] { return gdk_screen_is_composited(gdk_screen_get_default()) != FALSE; }));
  criar_barra();
  std::optional<Foto> erro_sozinho;
  for (const Fase& fase : fases()) {
    // Every phase here paints a shape of its own: the page's report of a new one says it drew.
    const std::string anterior = fase.eventos.empty() ? std::string() : forma_;
    for (const auto& [evento, dados] : fase.eventos) janelas_.entregar(evento, dados);
    bool reportada = false;
    rodar_ate([&] {
      const auto f = forma();
      return reportada = forma_ != anterior && f && f->largura >= fase.minima && f->largura <= fase.maxima;
    }, 10s);
    EXPECT_TRUE(reportada) << fase.nome << ": " << forma_;
    assentar();
    fotografar(std::string("barra_com_compositor_") + fase.nome);
    const Foto foto(kX, kY, kL, kA);
    ASSERT_TRUE(foto.p);
    if (fase.maxima == 0) {
      const Foto magenta(kX, kY, kL, kA);
      gdk_pixbuf_fill(magenta.p, 0xff00ffff);
      const Diferenca d = diferenca(magenta, foto);
      EXPECT_EQ(d.maior, 0) << fase.nome << ": a barra escondida mostra algo em " << d.x << "," << d.y;
    }
    if (fase.nome == std::string_view("erro_sozinho")) erro_sozinho.emplace(kX, kY, kL, kA);
    if (fase.nome == std::string_view("erro")) conferir_erros(*erro_sozinho, foto);
  }
}

}  // namespace
}  // namespace vozelo
