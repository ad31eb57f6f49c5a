// The tray on libayatana-appindicator3 (see bandeja_indicador.hpp).
#include "plataforma/linux/bandeja_indicador.hpp"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "base/arquivo.hpp"
#include "plataforma/linux/icone_do_app.hpp"
#include "plataforma/linux/objeto_g.hpp"
#include "plataforma/linux/porta_c.hpp"
#include "plataforma/pastas.hpp"

namespace vozelo::plataforma {

using linux::ObjetoG;
using linux::pela_porta;

struct BandejaIndicador::Interno {
  AtributosDaBandeja atributos;
  GtkWidget* menu = nullptr;
  std::vector<std::unique_ptr<std::string>> ids;
  bool hospedeiro = false;  // as last told
  guint vigia = 0;          // the watch on the StatusNotifier watcher's name
  // Last, so it goes first: the indicator and the menu it holds go before the items' ids and callbacks.
  ObjetoG<AppIndicator> indicador;

  ~Interno() {
    if (vigia) g_bus_unwatch_name(vigia);
  }
  // The watch's callbacks: the first tells the state already answered by `criar`, later ones a change.
  void hospedeiro_agora(bool ha) {
    if (ha == hospedeiro) return;
    hospedeiro = ha;
    if (atributos.ao_mudar_hospedeiro) atributos.ao_mudar_hospedeiro(ha);
  }
};

namespace {

// What the host shows when the program's own icon cannot be written: a theme's stock name.
constexpr const char* kIconeDoTema = "audio-input-microphone";

// The folder the host is told to look in for the program's icon (the item's icon theme path), holding the
// icon carried inside the program: no theme a host may have knows the program's name, and an installed
// copy may be missing or older. In the user's runtime folder, private to the user as the host is the user's.
std::optional<std::string> pasta_do_icone() {
  const std::filesystem::path pasta =
      std::filesystem::path(g_get_user_runtime_dir()) / std::string(kIdentificadorDoApp) / "icones";
  if (!base::criar_pasta(pasta)) return std::nullopt;
  const auto arquivo = pasta / (std::string(kIdentificadorDoApp) + ".svg");
  const std::string_view svg = linux_::icone_do_app_svg();
  if (base::ler_arquivo(arquivo).value_or("") != svg && !base::escrever_atomico(arquivo, svg)) return std::nullopt;
  // By its real name: inside a snap the library names the folder that way to the icon theme.
  std::error_code erro;
  const std::filesystem::path real = std::filesystem::canonical(pasta, erro);
  return erro ? pasta.string() : real.string();
}

// libayatana-appindicator's status icon (its stand-in when no host watches the bus) looks for the icon folder
// in the default icon theme's search path with a scan that, when the folder is not there, runs on past the
// list's end into whatever memory follows it (a crash where that memory is unmapped, as under
// AddressSanitizer). With the folder already on the path the scan stops at it. Adding it is what the library
// does next anyway.
void pasta_no_caminho_do_tema(const std::string& pasta) {
  GtkIconTheme* tema = gtk_icon_theme_get_default();
  if (!tema) return;
  gchar** caminho = nullptr;
  gint n = 0;
  gtk_icon_theme_get_search_path(tema, &caminho, &n);
  bool tem = false;
  for (gint i = 0; i < n && !tem; ++i) tem = g_strcmp0(caminho[i], pasta.c_str()) == 0;
  g_strfreev(caminho);
  if (!tem) gtk_icon_theme_append_search_path(tema, pasta.c_str());
}

// True when some StatusNotifier host watches the session bus.
bool ha_hospedeiro() {
  const ObjetoG<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return false;
  GVariant* r = g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "NameHasOwner",
                                            g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
                                            G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  bool tem = false;
  if (r) {
    gboolean b = FALSE;
    g_variant_get(r, "(b)", &b);
    tem = b;
    g_variant_unref(r);
  }
  return tem;
}

}  // namespace

BandejaIndicador::BandejaIndicador() : interno_(std::make_unique<Interno>()) {}

BandejaIndicador::~BandejaIndicador() = default;

std::expected<bool, std::string> BandejaIndicador::criar(AtributosDaBandeja a) {
  if (interno_->indicador) return std::unexpected("a bandeja já existe");
  interno_->atributos = std::move(a);
  Interno* in = interno_.get();

  GtkWidget* menu = gtk_menu_new();
  if (!menu) return std::unexpected("não consegui criar o menu da bandeja");
  for (const ItemDoMenu& item : in->atributos.menu) {
    GtkWidget* w = gtk_menu_item_new_with_label(item.rotulo.c_str());
    if (!w) return std::unexpected("não consegui criar um item do menu da bandeja");
    gtk_widget_set_sensitive(w, item.habilitado);
    in->ids.push_back(std::make_unique<std::string>(item.id));
    g_object_set_data(G_OBJECT(w), "vozelo-id", in->ids.back().get());
    g_signal_connect(w, "activate", G_CALLBACK(+[](GtkMenuItem* mi, gpointer d) {
                       pela_porta("bandeja", [mi, d] {
                         auto* eu = static_cast<Interno*>(d);
                         auto* id = static_cast<std::string*>(g_object_get_data(G_OBJECT(mi), "vozelo-id"));
                         if (id && eu->atributos.ao_menu) eu->atributos.ao_menu(*id);
                       });
                     }),
                     in);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), w);
    gtk_widget_show(w);
  }
  in->menu = menu;

  if (const auto pasta = pasta_do_icone()) {
    pasta_no_caminho_do_tema(*pasta);
    in->indicador.trocar(app_indicator_new_with_path(in->atributos.id.c_str(), kIdentificadorDoApp.data(),
                                                     APP_INDICATOR_CATEGORY_APPLICATION_STATUS, pasta->c_str()));
  } else {
    in->indicador.trocar(
        app_indicator_new(in->atributos.id.c_str(), kIconeDoTema, APP_INDICATOR_CATEGORY_APPLICATION_STATUS));
  }
  if (!in->indicador) return std::unexpected("não consegui criar o ícone da bandeja");
  app_indicator_set_title(in->indicador.get(), in->atributos.dica.c_str());
  app_indicator_set_menu(in->indicador.get(), GTK_MENU(menu));
  app_indicator_set_status(in->indicador.get(), APP_INDICATOR_STATUS_ACTIVE);
  // The hosts have no left-click signal; a middle click activates the first item ("abrir").
  if (GList* filhos = gtk_container_get_children(GTK_CONTAINER(menu))) {
    app_indicator_set_secondary_activate_target(in->indicador.get(), GTK_WIDGET(filhos->data));
    g_list_free(filhos);
  }
  in->hospedeiro = ha_hospedeiro();
  // The hosts' watcher comes and goes with the panel or the tray extension; the indicator registers again by
  // itself, and the program is told so it can speak of the tray, or not.
  in->vigia = g_bus_watch_name(
      G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_WATCHER_FLAGS_NONE,
      +[](GDBusConnection*, const gchar*, const gchar*, gpointer d) {
        pela_porta("bandeja", [d] { static_cast<Interno*>(d)->hospedeiro_agora(true); });
      },
      +[](GDBusConnection*, const gchar*, gpointer d) {
        pela_porta("bandeja", [d] { static_cast<Interno*>(d)->hospedeiro_agora(false); });
      },
      in, nullptr);
  return in->hospedeiro;
}

}  // namespace vozelo::plataforma
