// GTK windows with WebKitGTK pages, the vozelo:// scheme and the bridge (see janelas_gtk.hpp).
#include "plataforma/linux/janelas_gtk.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "plataforma/forma.hpp"
#include "plataforma/linux/objeto_g.hpp"
#include "plataforma/linux/porta_c.hpp"
#include "plataforma/ponte_das_paginas.hpp"
#include "plataforma/tamanho_na_tela.hpp"

namespace vozelo::plataforma {

using linux::ObjetoG;
using linux::pela_porta;

namespace {

constexpr std::string_view kEsquema = "vozelo";
constexpr std::string_view kPrefixo = "vozelo://";
constexpr const char* kRecusado = "comando recusado: a página não é do Vozelo";

// The scheme is registered once per process on WebKit's default context; it serves the pages of the window
// set that exists now (the program has one; tests make one after another).
JanelasGtk* janelas_atuais = nullptr;

bool do_programa(const char* uri) { return uri && std::string_view(uri).starts_with(kPrefixo); }

// Runs a function on the main loop later; dropped silently once the loop is gone.
void no_laco(std::function<void()> f) {
  auto* p = new std::function<void()>(std::move(f));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer d) -> gboolean {
        pela_porta("janelas", [d] { (*static_cast<std::function<void()>*>(d))(); });
        return G_SOURCE_REMOVE;
      },
      p, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
}

// The zoom WebKit gives every page of this desktop: its font DPI over 96 (Xft.dpi 120 gives 1.25, 144 gives
// 1.5), on top of the monitor's scale. Everything a page lays out grows by it, so a window of fixed size must
// too, and what the page says it paints is in pixels that are this much smaller than the window's.
double fator_do_texto() {
  GtkSettings* ajustes = gtk_settings_get_default();
  gint dpi = -1;
  if (ajustes) g_object_get(ajustes, "gtk-xft-dpi", &dpi, nullptr);
  return dpi > 0 ? dpi / 1024.0 / 96.0 : 1.0;
}

// Page pixels in the toolkit's units at the text zoom `fator`, rounded up so the page has them all.
int em_unidades(int pagina, double fator) { return static_cast<int>(std::ceil(pagina * fator - 1e-9)); }

// A page's rectangle in the window's own pixels: grown outward, so nothing painted is cut.
FormaPintada na_janela(const FormaPintada& f, double fator) {
  const int x = static_cast<int>(std::floor(f.retangulo.x * fator));
  const int y = static_cast<int>(std::floor(f.retangulo.y * fator));
  const int direita = static_cast<int>(std::ceil((f.retangulo.x + f.retangulo.largura) * fator));
  const int baixo = static_cast<int>(std::ceil((f.retangulo.y + f.retangulo.altura) * fator));
  return {{x, y, direita - x, baixo - y}, static_cast<int>(std::lround(f.raio * fator))};
}

}  // namespace

class JanelaGtk final : public Janela {
 public:
  JanelaGtk(JanelasGtk& dono, const AtributosDeJanela& a);
  ~JanelaGtk() override;

  const std::string& rotulo() const override { return rotulo_; }
  // A hidden window comes back where it was: the window manager would place it anew (at a corner, where
  // nothing else is) since a map carries no position of its own.
  std::expected<void, std::string> mostrar() override {
    if (!janela_) return perdida();
    if (onde_estava_ && !gtk_widget_get_visible(janela_))
      gtk_window_move(GTK_WINDOW(janela_), onde_estava_->first, onde_estava_->second);
    onde_estava_.reset();
    gtk_widget_show(janela_);
    return {};
  }
  std::expected<void, std::string> esconder() override {
    if (!janela_) return perdida();
    if (gtk_widget_get_visible(janela_)) {
      int x = 0, y = 0;
      gtk_window_get_position(GTK_WINDOW(janela_), &x, &y);
      onde_estava_.emplace(x, y);
    }
    gtk_widget_hide(janela_);
    return {};
  }
  std::expected<void, std::string> desminimizar() override {
    if (!janela_) return perdida();
    gtk_window_deiconify(GTK_WINDOW(janela_));
    return {};
  }
  std::expected<void, std::string> focar() override {
    if (!janela_) return perdida();
    if (gtk_widget_get_visible(janela_)) gtk_window_present_with_time(GTK_WINDOW(janela_), GDK_CURRENT_TIME);
    return {};
  }
  std::expected<void, std::string> destruir() override {
    if (!janela_) return perdida();
    gtk_widget_destroy(janela_);
    return {};
  }
  std::expected<bool, std::string> visivel() override {
    if (!janela_) return perdida_de<bool>();
    return static_cast<bool>(gtk_widget_get_visible(janela_));
  }
  std::expected<bool, std::string> minimizada() override {
    if (!janela_) return perdida_de<bool>();
    GdkWindow* g = gtk_widget_get_window(janela_);
    return g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  }
  std::expected<void, std::string> rodar_script(std::string_view script) override {
    if (!vista_) return perdida();
    const std::string s(script);
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(vista_), s.c_str(), static_cast<gssize>(s.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
    return {};
  }
  std::expected<void, std::string> mover(Posicao p) override {
    if (!janela_) return perdida();
    const int e = escala();
    onde_estava_.reset();  // a move asked for wins over where the window was
    gtk_window_move(GTK_WINDOW(janela_), p.x / e, p.y / e);
    return {};
  }
  std::expected<Posicao, std::string> posicao_externa() override {
    auto r = moldura();
    if (!r) return std::unexpected(r.error());
    return Posicao{r->x, r->y};
  }
  std::expected<Tamanho, std::string> tamanho_externo() override {
    auto r = moldura();
    if (!r) return std::unexpected(r.error());
    return Tamanho{r->largura, r->altura};
  }
  std::expected<void, std::string> ignorar_mouse(bool ignorar) override {
    if (!janela_) return perdida();
    gtk_widget_realize(janela_);
    if (!gtk_widget_get_window(janela_)) return std::unexpected("a janela não tem superfície");
    ignorar_mouse_ = ignorar;
    aplicar_forma_de_entrada();
    return {};
  }
  std::expected<void, std::string> recortar(const FormaPintada& forma) override {
    if (!janela_) return perdida();
    forma_ = forma;
    aplicar_forma_de_entrada();
    return {};
  }
  std::expected<void, std::string> manter_no_topo(bool no_topo) override {
    if (!janela_) return perdida();
    gtk_window_set_keep_above(GTK_WINDOW(janela_), no_topo);
    return {};
  }
  std::expected<void, std::string> elevar() override {
    if (!janela_) return perdida();
    GdkWindow* g = gtk_widget_get_window(janela_);
    if (!g || !gtk_widget_get_visible(janela_)) return {};
    // The stacking request goes to the window manager as a pager's would: a client's own raise request
    // may be refused by focus-stealing rules, and activating the window would take the focus.
    if (GDK_IS_X11_WINDOW(g)) {
      GdkDisplay* d = gdk_window_get_display(g);
      Display* x = GDK_DISPLAY_XDISPLAY(d);
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = GDK_WINDOW_XID(g);
      e.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(d, "_NET_RESTACK_WINDOW");
      e.xclient.format = 32;
      e.xclient.data.l[0] = 2;  // source: a pager
      e.xclient.data.l[1] = 0;  // no sibling
      e.xclient.data.l[2] = Above;
      XSendEvent(x, GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_window_get_screen(g))), False,
                 SubstructureRedirectMask | SubstructureNotifyMask, &e);
    }
    gtk_window_set_keep_above(GTK_WINDOW(janela_), TRUE);
    gdk_window_raise(g);
    return {};
  }
  std::expected<void, std::string> minimizar() override {
    if (!janela_) return perdida();
    gtk_window_iconify(GTK_WINDOW(janela_));
    return {};
  }
  std::expected<void, std::string> alternar_maximizada() override {
    if (!janela_) return perdida();
    if (gtk_window_is_maximized(GTK_WINDOW(janela_)))
      gtk_window_unmaximize(GTK_WINDOW(janela_));
    else
      gtk_window_maximize(GTK_WINDOW(janela_));
    return {};
  }
  std::expected<void, std::string> arrastar() override {
    if (!janela_) return perdida();
    // The page asks on the button press, so the button is still down: the window manager's move follows the
    // pointer from where it is now until that button is let go.
    const auto p = ponteiro_logico();
    if (!p) return std::unexpected(p.error());
    gtk_window_begin_move_drag(GTK_WINDOW(janela_), 1, p->posicao.x, p->posicao.y, GDK_CURRENT_TIME);
    return {};
  }
  std::expected<EstadoDoPonteiro, std::string> ponteiro() override {
    if (!janela_) return perdida_de<EstadoDoPonteiro>();
    const auto p = ponteiro_logico();
    if (!p) return std::unexpected(p.error());
    const int e = escala();
    return EstadoDoPonteiro{{p->posicao.x * e, p->posicao.y * e}, p->botao};
  }
  std::uintptr_t identificador_nativo() override {
    GdkWindow* g = janela_ ? gtk_widget_get_window(janela_) : nullptr;
    if (g && GDK_IS_X11_WINDOW(g)) return static_cast<std::uintptr_t>(GDK_WINDOW_XID(g));
    return 0;
  }

  GtkWidget* vista() const { return vista_; }
  GtkWidget* janela_gtk() const { return janela_; }

  // A window of fixed size is its page's size at the desktop's text scale, so the page is never cut.
  // A resizable one keeps its smallest size in page pixels, within the monitor at the new scale.
  void seguir_o_texto() {
    if (janela_ && pagina_minima_ && pagina_desejada_) {
      const TamanhoNaTela t = tamanho_na_tela({pagina_desejada_->first, pagina_desejada_->second},
                                              {std::max(1, pagina_minima_->first), std::max(1, pagina_minima_->second)},
                                              dono_.monitor_principal());
      const double f = fator_do_texto();
      gtk_widget_set_size_request(janela_, pagina_minima_->first < 0 ? -1 : em_unidades(t.minimo.largura, f),
                                  pagina_minima_->second < 0 ? -1 : em_unidades(t.minimo.altura, f));
    }
    if (!vista_ || !tamanho_da_pagina_) return;
    const double f = fator_do_texto();
    gtk_widget_set_size_request(vista_, static_cast<int>(std::ceil(tamanho_da_pagina_->first * f)),
                                static_cast<int>(std::ceil(tamanho_da_pagina_->second * f)));
    if (forma_) aplicar_forma_de_entrada();
  }

 private:
  // The window manager copies the input shape to its frame only when told of a change after it took the
  // window (every map), so the shapes are set again on each map. A clear window is cut to what its page
  // paints now and takes the pointer only there: without a compositor what it does not paint would show
  // black, and with one it would keep what the page painted before (WebKit's software renderer lays each
  // frame over the last, so a pixel once painted never clears).
  void aplicar_forma_de_entrada() {
    GdkWindow* g = janela_ ? gtk_widget_get_window(janela_) : nullptr;
    if (!g) return;
    cairo_region_t* pintada = nullptr;
    if (forma_) {
      pintada = cairo_region_create();
      for (const Retangulo& f : faixas_da_forma(na_janela(*forma_, fator_do_texto()))) {
        const cairo_rectangle_int_t q{f.x, f.y, f.largura, f.altura};
        cairo_region_union_rectangle(pintada, &q);
      }
    }
    gdk_window_shape_combine_region(g, pintada, 0, 0);
    if (ignorar_mouse_) {
      cairo_region_t* vazia = cairo_region_create();
      gdk_window_input_shape_combine_region(g, vazia, 0, 0);
      cairo_region_destroy(vazia);
    } else {
      gdk_window_input_shape_combine_region(g, pintada, 0, 0);
    }
    if (pintada) cairo_region_destroy(pintada);
  }
  static gboolean ao_mapear(GtkWidget*, GdkEvent*, gpointer eu) {
    pela_porta("janelas", [eu] {
      auto* j = static_cast<JanelaGtk*>(eu);
      if (j->ignorar_mouse_ || j->forma_) j->aplicar_forma_de_entrada();
    });
    return FALSE;
  }

  // The pointer on the screen in the toolkit's logical pixels, asked of the X server now: while the window
  // moves under it, the events' positions lag behind.
  std::expected<EstadoDoPonteiro, std::string> ponteiro_logico() const {
    GdkDisplay* tela = gtk_widget_get_display(janela_);
    GdkSeat* assento = tela ? gdk_display_get_default_seat(tela) : nullptr;
    GdkDevice* dispositivo = assento ? gdk_seat_get_pointer(assento) : nullptr;
    GdkWindow* raiz = tela ? gdk_screen_get_root_window(gdk_display_get_default_screen(tela)) : nullptr;
    if (!dispositivo || !raiz) return std::unexpected("sem ponteiro nesta sessão");
    GdkModifierType estado{};
    gdk_device_get_state(dispositivo, raiz, nullptr, &estado);
    gint x = 0, y = 0;
    gdk_device_get_position(dispositivo, nullptr, &x, &y);
    return EstadoDoPonteiro{{x, y}, (estado & GDK_BUTTON1_MASK) != 0};
  }
  static std::unexpected<std::string> perdida() { return std::unexpected<std::string>("a janela já foi fechada"); }
  template <class T>
  static std::expected<T, std::string> perdida_de() {
    return std::unexpected<std::string>("a janela já foi fechada");
  }
  int escala() const { return janela_ ? std::max(1, gtk_widget_get_scale_factor(janela_)) : 1; }
  std::expected<Retangulo, std::string> moldura() {
    if (!janela_) return perdida_de<Retangulo>();
    GdkWindow* g = gtk_widget_get_window(janela_);
    if (!g) return std::unexpected("a janela não tem superfície");
    GdkRectangle r;
    gdk_window_get_frame_extents(g, &r);
    const int e = escala();
    return Retangulo{r.x * e, r.y * e, r.width * e, r.height * e};
  }

  static gboolean ao_fechar(GtkWidget*, GdkEvent*, gpointer eu);
  static gboolean ao_focar(GtkWidget*, GdkEventFocus* e, gpointer eu);
  static void ao_destruir(GtkWidget*, gpointer eu);
  static gboolean ao_decidir(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType t, gpointer eu);
  static gboolean ao_mensagem(WebKitUserContentManager*, JSCValue* valor, WebKitScriptMessageReply* resposta,
                              gpointer eu);
  static gboolean ao_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* alvo, gpointer eu);

  JanelasGtk& dono_;
  std::string rotulo_;
  GtkWidget* janela_ = nullptr;
  GtkWidget* vista_ = nullptr;
  bool ignorar_mouse_ = false;
  std::optional<FormaPintada> forma_;  // what the page paints; none: the whole window (an opaque one)
  std::optional<std::pair<int, int>> onde_estava_;  // where a hidden window was, in the toolkit's units
  std::optional<std::pair<int, int>> tamanho_da_pagina_;  // a fixed-size window's page, in the page's pixels
  // A resizable window's page: the size it wants and the smallest it asks for (-1: none on that side).
  std::optional<std::pair<int, int>> pagina_desejada_;
  std::optional<std::pair<int, int>> pagina_minima_;
};

JanelaGtk::JanelaGtk(JanelasGtk& dono, const AtributosDeJanela& a) : dono_(dono), rotulo_(a.rotulo) {
  janela_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(janela_);
  gtk_window_set_title(w, a.titulo.c_str());
  // A resizable window opens at its page's size at the desktop's scale, inside the monitor; its smallest
  // size follows the scale too (see `seguir_o_texto`). A fixed-size one is its view's size request below.
  if (a.redimensionavel) {
    const TamanhoNaTela t = tamanho_na_tela({a.largura, a.altura}, {1, 1}, dono_.monitor_principal());
    const double f = fator_do_texto();
    gtk_window_set_default_size(w, em_unidades(t.inicial.largura, f), em_unidades(t.inicial.altura, f));
    pagina_desejada_.emplace(a.largura, a.altura);
    if (a.largura_minima || a.altura_minima) pagina_minima_.emplace(a.largura_minima.value_or(-1), a.altura_minima.value_or(-1));
  } else {
    gtk_window_set_default_size(w, a.largura, a.altura);
  }
  gtk_window_set_decorated(w, !a.sem_moldura);
  gtk_window_set_resizable(w, a.redimensionavel);
  gtk_window_set_keep_above(w, a.sempre_no_topo);
  gtk_window_set_accept_focus(w, a.focada);
  gtk_window_set_focus_on_map(w, a.focada);
  gtk_window_set_skip_taskbar_hint(w, !a.na_barra_de_tarefas);
  gtk_window_set_skip_pager_hint(w, !a.na_barra_de_tarefas);
  if (a.transparente) {
    // Until its page says what it paints, a clear window paints nothing: it must not show as a black box
    // meanwhile.
    forma_ = FormaPintada{};
    GdkScreen* tela = gtk_widget_get_screen(janela_);
    if (GdkVisual* v = gdk_screen_get_rgba_visual(tela)) gtk_widget_set_visual(janela_, v);
    gtk_widget_set_app_paintable(janela_, TRUE);
  }

  const ObjetoG<WebKitUserContentManager> conteudo(webkit_user_content_manager_new());
  const std::string manipulador(ponte::kManipulador);
  webkit_user_content_manager_register_script_message_handler_with_reply(conteudo.get(), manipulador.c_str(), nullptr);
  const std::string sinal = "script-message-with-reply-received::" + manipulador;
  g_signal_connect(conteudo.get(), sinal.c_str(), G_CALLBACK(ao_mensagem), this);
  // The pages are forms, lists and a small bar: drawn on the processor they need no GL context and no
  // compositing layers in the web process, which held some 90 MiB more for them (a software GL driver where
  // there is no GPU). Set before the view exists, so its page is never made with another mode.
  const ObjetoG<WebKitSettings> ajustes(webkit_settings_new());
  webkit_settings_set_allow_file_access_from_file_urls(ajustes.get(), FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(ajustes.get(), FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(ajustes.get(), FALSE);
  webkit_settings_set_hardware_acceleration_policy(ajustes.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Related to a view that already exists, the new one runs in the same web process instead of starting
  // its own (each costs tens of MiB). It still has its own content manager, bridge handler and settings,
  // and its page gets the same headers, so no page hears another's messages.
  vista_ = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", conteudo.get(), "settings",
                                   ajustes.get(), "related-view", dono_.vista_para_parentesco(), nullptr));
  if (a.transparente) {
    const GdkRGBA nada{0, 0, 0, 0};
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(vista_), &nada);
  }
  g_signal_connect(vista_, "decide-policy", G_CALLBACK(ao_decidir), this);
  g_signal_connect(vista_, "context-menu", G_CALLBACK(ao_menu), this);
  // A window of fixed size is exactly its page's size (a fixed-size window ignores its default size).
  if (!a.redimensionavel) tamanho_da_pagina_.emplace(a.largura, a.altura);
  seguir_o_texto();
  // A window cut to (nearly) nothing reads as covered, and the web view would stop drawing and animating
  // until the window server says otherwise, which it does late or never: a clear window, always on top,
  // keeps its view drawing. Connected before the view joins the window, so it runs before the view's own.
  if (a.transparente)
    g_signal_connect(janela_, "visibility-notify-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean { return TRUE; }), nullptr);
  gtk_container_add(GTK_CONTAINER(janela_), vista_);
  gtk_widget_show(vista_);

  g_signal_connect(janela_, "delete-event", G_CALLBACK(ao_fechar), this);
  g_signal_connect(janela_, "focus-in-event", G_CALLBACK(ao_focar), this);
  g_signal_connect(janela_, "focus-out-event", G_CALLBACK(ao_focar), this);
  g_signal_connect(janela_, "destroy", G_CALLBACK(ao_destruir), this);
  g_signal_connect(janela_, "map-event", G_CALLBACK(ao_mapear), this);

  const std::string uri = fmt::format("{}app/{}", kPrefixo, a.pagina);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(vista_), uri.c_str());
  // The empty input shape is set before the window is first mapped, so not one click lands on it.
  if (a.ignora_mouse) (void)ignorar_mouse(true);
  if (a.visivel) gtk_widget_show(janela_);
}

JanelaGtk::~JanelaGtk() {
  if (janela_) {
    g_signal_handlers_disconnect_by_data(janela_, this);
    GtkWidget* j = janela_;
    janela_ = nullptr;
    gtk_widget_destroy(j);
  }
}

gboolean JanelaGtk::ao_fechar(GtkWidget*, GdkEvent*, gpointer eu_) {
  // A close whose handler failed is refused: a window is never lost on an error.
  return pela_porta("janelas", gboolean{TRUE}, [eu_]() -> gboolean {
    auto* eu = static_cast<JanelaGtk*>(eu_);
    EventoDeJanela e{EventoDeJanela::Tipo::pedido_de_fechar};
    eu->dono_.evento_de(*eu, e);
    return e.cancelar_fechamento ? TRUE : FALSE;
  });
}

gboolean JanelaGtk::ao_focar(GtkWidget*, GdkEventFocus* f, gpointer eu_) {
  pela_porta("janelas", [f, eu_] {
    auto* eu = static_cast<JanelaGtk*>(eu_);
    EventoDeJanela e{EventoDeJanela::Tipo::foco, f->in != 0};
    eu->dono_.evento_de(*eu, e);
  });
  return FALSE;
}

void JanelaGtk::ao_destruir(GtkWidget*, gpointer eu_) {
  pela_porta("janelas", [eu_] {
    auto* eu = static_cast<JanelaGtk*>(eu_);
    eu->janela_ = nullptr;
    eu->vista_ = nullptr;
    eu->dono_.esquecer(*eu);  // deletes eu
  });
}

gboolean JanelaGtk::ao_decidir(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType t, gpointer eu_) {
  constexpr gboolean kFalhou = -1;
  const gboolean r = pela_porta("janelas", kFalhou, [&]() -> gboolean {
    auto* eu = static_cast<JanelaGtk*>(eu_);
    if (t != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && t != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
      return FALSE;
    auto* n = WEBKIT_NAVIGATION_POLICY_DECISION(d);
    WebKitNavigationAction* acao = webkit_navigation_policy_decision_get_navigation_action(n);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(acao));
    // Pages never open windows of their own, and never leave the program's pages.
    const bool permitida = t == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && do_programa(uri);
    eu->dono_.navegacao_decidida(uri ? uri : "", permitida);
    if (permitida) return FALSE;
    webkit_policy_decision_ignore(d);
    return TRUE;
  });
  if (r != kFalhou) return r;
  // A decision that failed half-way refuses: only a navigation known to be ours goes on.
  webkit_policy_decision_ignore(d);
  return TRUE;
}

gboolean JanelaGtk::ao_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* alvo,
                            gpointer eu_) {
  // The pages are the program's screens, not documents to browse: WebKit's own menu (back, forward,
  // reload, in English) never shows. A field gets its editing actions, in Portuguese; elsewhere there is
  // no menu at all. A menu whose filling failed is not shown.
  static constexpr std::pair<WebKitContextMenuAction, const char*> kEdicao[] = {
      {WEBKIT_CONTEXT_MENU_ACTION_CUT, "Recortar"},
      {WEBKIT_CONTEXT_MENU_ACTION_COPY, "Copiar"},
      {WEBKIT_CONTEXT_MENU_ACTION_PASTE, "Colar"},
      {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "Selecionar tudo"},
  };
  return pela_porta("janelas", gboolean{TRUE}, [&]() -> gboolean {
    auto* eu = static_cast<JanelaGtk*>(eu_);
    webkit_context_menu_remove_all(menu);
    std::vector<std::string> itens;
    if (webkit_hit_test_result_context_is_editable(alvo)) {
      for (const auto& [acao, rotulo] : kEdicao) {
        webkit_context_menu_append(menu, webkit_context_menu_item_new_from_stock_action_with_label(acao, rotulo));
        itens.emplace_back(rotulo);
      }
    }
    eu->dono_.menu_oferecido(eu->rotulo_, itens);
    return itens.empty() ? TRUE : FALSE;
  });
}

gboolean JanelaGtk::ao_mensagem(WebKitUserContentManager*, JSCValue* valor, WebKitScriptMessageReply* resposta,
                                gpointer eu_) {
  return pela_porta("janelas", gboolean{TRUE}, [&]() -> gboolean {
    auto* eu = static_cast<JanelaGtk*>(eu_);
    JSCContext* contexto = JSC_CONTEXT(g_object_ref(jsc_value_get_context(valor)));
    webkit_script_message_reply_ref(resposta);
    // Answers once, on the main loop, whatever thread the answer comes from.
    auto responder = [contexto, resposta](bool ok, std::string texto) {
      no_laco([contexto, resposta, texto = ponte::em_ascii(ponte::envelope(ok, std::move(texto)))] {
        JSCValue* s = jsc_value_new_string(contexto, texto.c_str());
        webkit_script_message_reply_return_value(resposta, s);
        g_object_unref(s);
        webkit_script_message_reply_unref(resposta);
        g_object_unref(contexto);
      });
    };
    if (!eu->vista_ || !do_programa(webkit_web_view_get_uri(WEBKIT_WEB_VIEW(eu->vista_))) ||
        !jsc_value_is_string(valor)) {
      responder(false, kRecusado);
      return TRUE;
    }
    gchar* bruto = jsc_value_to_string(valor);
    auto pedido = ponte::ler_pedido(bruto ? bruto : "");
    g_free(bruto);
    if (!pedido) {
      responder(false, std::move(pedido.error()));
      return TRUE;
    }
    eu->dono_.comando_de(*eu, std::move(pedido->nome), std::move(pedido->argumentos), std::move(responder));
    return TRUE;
  });
}

JanelasGtk::JanelasGtk(FonteDePaginas fonte) : fonte_(std::move(fonte)) { janelas_atuais = this; }

JanelasGtk::~JanelasGtk() {
  for (const auto& [objeto, id] : avisos_de_monitores_) g_signal_handler_disconnect(objeto, id);
  *viva_ = false;
  janelas_.clear();
  if (janelas_atuais == this) janelas_atuais = nullptr;
}

void JanelasGtk::ao_evento(Tratador tratador) { tratador_ = std::move(tratador); }
void JanelasGtk::ao_comando(AoComando tratador) { ao_comando_ = std::move(tratador); }

void JanelasGtk::preparar_contexto() {
  if (contexto_pronto_) return;
  contexto_pronto_ = true;
  static bool registrado = false;
  if (registrado) return;
  registrado = true;
  WebKitWebContext* ctx = webkit_web_context_get_default();
  WebKitSecurityManager* seg = webkit_web_context_get_security_manager(ctx);
  webkit_security_manager_register_uri_scheme_as_secure(seg, std::string(kEsquema).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(seg, std::string(kEsquema).c_str());
  webkit_web_context_register_uri_scheme(
      ctx, std::string(kEsquema).c_str(),
      [](WebKitURISchemeRequest* pedido, gpointer) {
        const bool servida = pela_porta("janelas", false, [pedido] {
          JanelasGtk* eu = janelas_atuais;
          std::string caminho = webkit_uri_scheme_request_get_path(pedido);
          if (caminho.empty() || caminho == "/") caminho = "/index.html";
          auto pagina = eu && eu->fonte() ? eu->fonte()(caminho) : std::nullopt;
          if (!pagina) {
            GError* erro = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "não há %s", caminho.c_str());
            webkit_uri_scheme_request_finish_error(pedido, erro);
            g_error_free(erro);
            return true;
          }
          auto* dados = new std::vector<std::uint8_t>(std::move(pagina->bytes));
          GBytes* bytes = g_bytes_new_with_free_func(
              dados->data(), dados->size(), [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
              dados);
          const ObjetoG<GInputStream> fluxo(g_memory_input_stream_new_from_bytes(bytes));
          const ObjetoG<WebKitURISchemeResponse> r(
              webkit_uri_scheme_response_new(fluxo.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
          webkit_uri_scheme_response_set_content_type(r.get(), pagina->tipo.c_str());
          SoupMessageHeaders* cab = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
          soup_message_headers_append(cab, "Content-Security-Policy", std::string(ponte::kPoliticaDeConteudo).c_str());
          soup_message_headers_append(cab, "Content-Type", pagina->tipo.c_str());
          webkit_uri_scheme_response_set_http_headers(r.get(), cab);  // takes the headers
          webkit_uri_scheme_request_finish_with_response(pedido, r.get());
          g_bytes_unref(bytes);
          return true;
        });
        if (servida) return;
        GError* erro = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "falha ao servir a página");
        webkit_uri_scheme_request_finish_error(pedido, erro);
        g_error_free(erro);
      },
      nullptr, nullptr);
}

std::expected<Janela*, std::string> JanelasGtk::criar(const AtributosDeJanela& atributos) {
  if (janelas_.contains(atributos.rotulo)) return std::unexpected(fmt::format("já existe a janela {}", atributos.rotulo));
  preparar_contexto();
  auto j = std::make_unique<JanelaGtk>(*this, atributos);
  Janela* p = j.get();
  janelas_.emplace(atributos.rotulo, std::move(j));
  return p;
}

void JanelasGtk::campo_de_texto_em_foco(std::function<void(bool)> resposta) {
  WebKitWebView* ativa = nullptr;
  for (const auto& [_, j] : janelas_)
    if (GtkWidget* w = j->janela_gtk(); w && j->vista() && gtk_window_is_active(GTK_WINDOW(w)))
      ativa = WEBKIT_WEB_VIEW(j->vista());
  if (!ativa) return resposta(false);
  // A page takes a paste exactly where its editor could paste: an editable field holds the focus.
  webkit_web_view_can_execute_editing_command(
      ativa, WEBKIT_EDITING_COMMAND_PASTE, nullptr,
      [](GObject* vista, GAsyncResult* resultado, gpointer p) {
        std::unique_ptr<std::function<void(bool)>> r(static_cast<std::function<void(bool)>*>(p));
        pela_porta("janelas", [&] {
          const bool pode = webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(vista), resultado,
                                                                               nullptr) != FALSE;
          (*r)(pode);
        });
      },
      new std::function<void(bool)>(std::move(resposta)));
}

WebKitWebView* JanelasGtk::vista_para_parentesco() const {
  for (const auto& [_, j] : janelas_)
    if (GtkWidget* v = j->vista()) return WEBKIT_WEB_VIEW(v);
  return nullptr;
}

Janela* JanelasGtk::achar(std::string_view rotulo) {
  auto it = janelas_.find(rotulo);
  return it == janelas_.end() ? nullptr : it->second.get();
}

std::optional<Monitor> JanelasGtk::monitor_principal() {
  GdkDisplay* d = gdk_display_get_default();
  if (!d) return std::nullopt;
  GdkMonitor* m = gdk_display_get_primary_monitor(d);
  // An X server without RandR's primary flag (Xvfb, many single-screen setups): the first monitor.
  if (!m && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
  if (!m) return std::nullopt;
  GdkRectangle r;
  gdk_monitor_get_workarea(m, &r);
  const int e = std::max(1, gdk_monitor_get_scale_factor(m));
  return Monitor{{r.x * e, r.y * e, r.width * e, r.height * e}, e * fator_do_texto()};
}

void JanelasGtk::ao_mudar_monitores(std::function<void()> aviso) {
  aviso_de_monitores_ = std::move(aviso);
  if (!avisos_de_monitores_.empty()) return;
  const auto mudou = +[](gpointer eu) {
    pela_porta("janelas", [eu] {
      auto* j = static_cast<JanelasGtk*>(eu);
      if (j->aviso_de_monitores_) j->aviso_de_monitores_();
    });
  };
  if (GdkScreen* tela = gdk_screen_get_default()) {
    for (const char* sinal : {"monitors-changed", "size-changed"})
      avisos_de_monitores_.emplace_back(
          G_OBJECT(tela), g_signal_connect_swapped(tela, sinal, G_CALLBACK(mudou), this));
  }
  if (GtkSettings* ajustes = gtk_settings_get_default()) {
    // A new text scale changes the size of the windows of fixed size first, and so where they belong.
    const auto texto = +[](gpointer eu) {
      pela_porta("janelas", [eu] {
        auto* j = static_cast<JanelasGtk*>(eu);
        for (auto& [_, janela] : j->janelas_) janela->seguir_o_texto();
        if (j->aviso_de_monitores_) j->aviso_de_monitores_();
      });
    };
    avisos_de_monitores_.emplace_back(
        G_OBJECT(ajustes), g_signal_connect_swapped(ajustes, "notify::gtk-xft-dpi", G_CALLBACK(texto), this));
  }
}

std::vector<Retangulo> JanelasGtk::monitores() {
  std::vector<Retangulo> todos;
  GdkDisplay* d = gdk_display_get_default();
  if (!d) return todos;
  for (int i = 0, n = gdk_display_get_n_monitors(d); i < n; ++i) {
    GdkMonitor* m = gdk_display_get_monitor(d, i);
    if (!m) continue;
    GdkRectangle r;
    gdk_monitor_get_geometry(m, &r);
    const int e = std::max(1, gdk_monitor_get_scale_factor(m));
    todos.push_back({r.x * e, r.y * e, r.width * e, r.height * e});
  }
  return todos;
}

void JanelasGtk::entregar(std::string_view evento, std::string_view dados_json) {
  std::string script = ponte::em_ascii(ponte::script_de_evento(evento, dados_json));
  no_laco([this, viva = viva_, script = std::move(script)] {
    if (!*viva) return;
    for (auto& [_, j] : janelas_) (void)j->rodar_script(script);
  });
}

void JanelasGtk::evento_de(JanelaGtk& janela, EventoDeJanela& evento) {
  if (tratador_) tratador_(janela, evento);
}

void JanelasGtk::comando_de(JanelaGtk& janela, std::string nome, base::json::Valor argumentos,
                            Responder responder) {
  if (!ao_comando_) {
    responder(false, fmt::format("Command {} not found", nome));
    return;
  }
  ao_comando_(std::move(nome), std::move(argumentos), janela.rotulo(), std::move(responder));
}

void JanelasGtk::esquecer(JanelaGtk& janela) {
  auto it = janelas_.find(janela.rotulo());
  if (it != janelas_.end() && it->second.get() == &janela) {
    it->second.release();
    janelas_.erase(it);
    no_laco([p = &janela] { delete p; });
  }
}

}  // namespace vozelo::plataforma
