// The program's X11 session (see sessao_x11.hpp).
#include "plataforma/linux/sessao_x11.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <fmt/format.h>

#include "plataforma/linux/icone_do_app.hpp"
#include "plataforma/pastas.hpp"

namespace vozelo::plataforma::linux_ {

namespace {

// The sizes window managers and taskbars pick from.
constexpr int kLados[] = {16, 24, 32, 48, 64, 128, 256};

// The program's icon drawn at each size; the ones that could not be drawn are left out.
GList* icones_do_app() {
  const std::string_view svg = icone_do_app_svg();
  GList* lista = nullptr;
  for (const int lado : kLados) {
    GdkPixbufLoader* leitor = gdk_pixbuf_loader_new_with_type("svg", nullptr);
    if (!leitor) break;  // no SVG loader: the toolkit's own icon stays
    gdk_pixbuf_loader_set_size(leitor, lado, lado);
    const bool escreveu =
        gdk_pixbuf_loader_write(leitor, reinterpret_cast<const guchar*>(svg.data()), svg.size(), nullptr);
    const bool fechou = gdk_pixbuf_loader_close(leitor, nullptr);  // always, once, before it goes
    if (GdkPixbuf* p = escreveu && fechou ? gdk_pixbuf_loader_get_pixbuf(leitor) : nullptr)
      lista = g_list_append(lista, g_object_ref(p));
    g_object_unref(leitor);
  }
  return lista;
}

}  // namespace

std::expected<void, std::string> abrir_sessao_x11() {
  const std::string id(kIdentificadorDoApp);
  // The instance part of WM_CLASS; the application's name stays the one people read.
  g_set_prgname(id.c_str());
  g_set_application_name("Vozelo");
  gdk_set_allowed_backends("x11");
  // Before the display opens: the toolkit's hidden leader window gets its WM_CLASS then.
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* tela = std::getenv("DISPLAY");
    return std::unexpected(fmt::format(
        "O Vozelo precisa de uma sessão gráfica X11 e não conseguiu abrir a tela{}. Abra o Vozelo de dentro da "
        "sua sessão gráfica (num Wayland, com o XWayland ligado).",
        tela && *tela ? fmt::format(" \"{}\"", tela) : std::string(" (a variável DISPLAY está vazia)")));
  }
  // The toolkit takes the class from the program's name, capitalised, as it opens the display: set here, it
  // holds for every window from now on, and the hidden leader window, named then, is named again.
  gdk_set_program_class(id.c_str());
  if (GdkDisplay* tela = gdk_display_get_default(); tela && GDK_IS_X11_DISPLAY(tela))
    if (GdkWindow* lider = gdk_display_get_default_group(tela)) {
      XClassHint dica{const_cast<char*>(id.c_str()), const_cast<char*>(id.c_str())};
      XSetClassHint(GDK_DISPLAY_XDISPLAY(tela), GDK_WINDOW_XID(lider), &dica);
    }
  if (GList* icones = icones_do_app()) {
    gtk_window_set_default_icon_list(icones);
    g_list_free_full(icones, g_object_unref);
  }
  return {};
}

}  // namespace vozelo::plataforma::linux_
