// The pages in real WebKitGTK windows behave as the program's screens, not as a browser: a right click on a
// field offers its editing actions in Portuguese, anywhere else nothing, and the browser's reload keys leave
// the page as it is. The clicks and keys are real ones (XTest, through xdotool).
#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/json.hpp"
#include "plataforma/linux/janelas_gtk.hpp"

namespace vozelo {
namespace {

using namespace std::chrono_literals;

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A field, an editable block and plain text, at fixed places; the page reports its load (with the time its
// document began, which a reload would change) and every change of the field.
const char kPagina[] = R"(<!doctype html><html><head><meta charset="utf-8"><link rel="stylesheet" href="/menu.css">
<script src="/menu.js"></script></head><body>
<input id="campo"><div id="bloco" contenteditable="true">bloco</div><p>texto da tela</p></body></html>)";
const char kEstilo[] = R"(
body { margin: 0; font: 14px sans-serif; }
input, [contenteditable], p { position: absolute; left: 20px; width: 200px; height: 30px; margin: 0; }
input { top: 20px; } [contenteditable] { top: 80px; border: 1px solid #888; } p { top: 140px; }
)";
const char kScript[] = R"(
const relatar = (args) => window.webkit.messageHandlers.vozelo.postMessage(JSON.stringify({cmd: 'relatorio', args}));
addEventListener('DOMContentLoaded', () => {
  relatar({carregou: performance.timeOrigin});
  document.getElementById('campo').addEventListener('input', (e) => relatar({campo: e.target.value}));
});
)";

std::optional<plataforma::Pagina> paginas(std::string_view caminho) {
  if (caminho == "/menu.html") return plataforma::Pagina{bytes(kPagina), "text/html; charset=utf-8"};
  if (caminho == "/menu.js") return plataforma::Pagina{bytes(kScript), "text/javascript; charset=utf-8"};
  if (caminho == "/menu.css") return plataforma::Pagina{bytes(kEstilo), "text/css; charset=utf-8"};
  return std::nullopt;
}

void xdotool(const std::string& argumentos) {
  ASSERT_EQ(std::system(("xdotool " + argumentos + " >/dev/null 2>&1").c_str()), 0) << argumentos;
}

// The labels of the menu on screen now (a popped-up GtkMenu), empty when none shows.
std::vector<std::string> menu_na_tela() {
  std::vector<std::string> rotulos;
  GList* todas = gtk_window_list_toplevels();
  for (GList* i = todas; i; i = i->next) {
    GtkWidget* w = GTK_WIDGET(i->data);
    if (!gtk_widget_get_mapped(w) || gtk_window_get_window_type(GTK_WINDOW(w)) != GTK_WINDOW_POPUP) continue;
    GtkWidget* filho = gtk_bin_get_child(GTK_BIN(w));
    if (!filho || !GTK_IS_MENU(filho)) continue;
    GList* itens = gtk_container_get_children(GTK_CONTAINER(filho));
    for (GList* j = itens; j; j = j->next)
      if (GTK_IS_MENU_ITEM(j->data) && gtk_widget_get_visible(GTK_WIDGET(j->data)))
        if (const char* r = gtk_menu_item_get_label(GTK_MENU_ITEM(j->data))) rotulos.emplace_back(r);
    g_list_free(itens);
  }
  g_list_free(todas);
  return rotulos;
}

class MenuDasPaginas : public ::testing::Test {
 protected:
  MenuDasPaginas() : janelas_(paginas) {
    static const bool gtk = gtk_init_check(nullptr, nullptr);
    EXPECT_TRUE(gtk);
    janelas_.ao_comando([this](std::string nome, base::json::Valor args, std::string, plataforma::Janelas::Responder r) {
      if (nome == "relatorio") relatorios_.push_back(std::move(args));
      r(true, "null");
    });
    janelas_.observar_menu(
        [this](std::string_view, const std::vector<std::string>& itens) { menus_.push_back(itens); });
    janelas_.observar_navegacao([this](std::string_view uri, bool) { navegacoes_.emplace_back(uri); });
  }

  // The screen's top-left corner, where the window and its menu are (no window manager places them), once
  // the menu has been drawn; a record to look at.
  void fotografar(const char* nome) {
    const auto fim = std::chrono::steady_clock::now() + 300ms;
    rodar_ate([&] { return std::chrono::steady_clock::now() >= fim; });
    const std::filesystem::path artefatos = VOZELO_ARTEFATOS;
    std::filesystem::create_directories(artefatos);
    GdkPixbuf* foto = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), 0, 0, 420, 260);
    ASSERT_TRUE(foto);
    EXPECT_TRUE(gdk_pixbuf_save(foto, (artefatos / nome).c_str(), "png", nullptr, nullptr));
    g_object_unref(foto);
  }

  bool rodar_ate(const std::function<bool()>& condicao) {
    const auto limite = std::chrono::steady_clock::now() + 30s;
    const guint acorda = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!condicao() && std::chrono::steady_clock::now() < limite) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(acorda);
    return condicao();
  }

  plataforma::JanelasGtk janelas_;
  std::vector<base::json::Valor> relatorios_;
  std::vector<std::vector<std::string>> menus_;
  std::vector<std::string> navegacoes_;
};

TEST_F(MenuDasPaginas, CampoTemMenuDeEdicaoEmPortuguesORestoNenhumENadaRecarrega) {
  plataforma::AtributosDeJanela a;
  a.rotulo = "main";
  a.pagina = "menu.html";
  a.largura = 400;
  a.altura = 240;
  auto criada = janelas_.criar(a);
  ASSERT_TRUE(criada.has_value());
  ASSERT_TRUE(rodar_ate([&] { return !relatorios_.empty() && (*criada)->identificador_nativo() != 0; }));
  const auto* carregou = relatorios_[0].membro("carregou");
  ASSERT_TRUE(carregou);
  const base::json::Valor inicio = *carregou;
  const auto janela = std::to_string((*criada)->identificador_nativo());
  navegacoes_.clear();

  const std::vector<std::string> edicao{"Recortar", "Copiar", "Colar", "Selecionar tudo"};
  // The field, the editable block, plain text and the empty page.
  struct Clique {
    int x, y;
    std::vector<std::string> esperado;
  };
  for (const Clique& c : {Clique{60, 35, edicao}, Clique{60, 95, edicao}, Clique{60, 155, {}}, Clique{300, 200, {}}}) {
    const std::size_t antes = menus_.size();
    xdotool(fmt::format("mousemove --window {} {} {} click 3", janela, c.x, c.y));
    // Either the program was asked (and said what it offers), or WebKit showed a menu of its own.
    ASSERT_TRUE(rodar_ate([&] { return menus_.size() > antes || !menu_na_tela().empty(); })) << c.x << "," << c.y;
    EXPECT_EQ(menus_.size(), antes + 1) << c.x << "," << c.y;
    if (menus_.size() > antes) {
      EXPECT_EQ(menus_.back(), c.esperado) << c.x << "," << c.y;
    }
    if (c.esperado.empty()) {
      gdk_display_sync(gdk_display_get_default());
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      EXPECT_EQ(menu_na_tela(), std::vector<std::string>{}) << c.x << "," << c.y;
      if (!menu_na_tela().empty()) xdotool("key Escape");
    } else {
      ASSERT_TRUE(rodar_ate([&] { return !menu_na_tela().empty(); })) << c.x << "," << c.y;
      EXPECT_EQ(menu_na_tela(), c.esperado);
      if (c.y == 35) fotografar("menu_do_campo.png");
      xdotool("key Escape");
      ASSERT_TRUE(rodar_ate([&] { return menu_na_tela().empty(); }));
    }
  }

  // In the field, the browser's reload keys do nothing; the letter typed after them reaches the field of
  // the same document, and no navigation was asked for.
  xdotool(fmt::format("mousemove --window {} 60 35 click 1", janela));
  xdotool(fmt::format("windowfocus --sync {}", janela));
  xdotool("key F5 ctrl+r ctrl+shift+r ctrl+F5 shift+F5");
  xdotool("type x");
  ASSERT_TRUE(rodar_ate([&] {
    return !relatorios_.empty() && relatorios_.back().membro("campo") &&
           *relatorios_.back().membro("campo") == base::json::Valor("x");
  }));
  ASSERT_TRUE((*criada)->rodar_script("window.webkit.messageHandlers.vozelo.postMessage(JSON.stringify("
                                      "{cmd: 'relatorio', args: {ainda: performance.timeOrigin}}));")
                  .has_value());
  ASSERT_TRUE(rodar_ate([&] { return relatorios_.back().membro("ainda") != nullptr; }));
  EXPECT_EQ(*relatorios_.back().membro("ainda"), inicio);
  for (const auto& r : relatorios_) EXPECT_TRUE(r.membro("carregou") == nullptr || *r.membro("carregou") == inicio);
  EXPECT_TRUE(navegacoes_.empty()) << navegacoes_.front();
}

}  // namespace
}  // namespace vozelo
