// The tray on the test session's bus, which has no StatusNotifier host: `criar` says so, and a watcher that
// takes its name later (a tray extension turned on) and lets it go again is told, once per change. Without a
// host the library falls back to a status icon, whose search for the icon folder stays inside the theme's
// list only when the folder is already on it.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plataforma/linux/bandeja_indicador.hpp"
#include "plataforma/pastas.hpp"

namespace vozelo::plataforma {
namespace {

using namespace std::chrono_literals;

bool rodar_ate(const std::function<bool()>& condicao) {
  const auto limite = std::chrono::steady_clock::now() + 10s;
  while (!condicao() && std::chrono::steady_clock::now() < limite) g_main_context_iteration(nullptr, FALSE);
  return condicao();
}

TEST(BandejaIndicador, SemHospedeiroDizQueNaoTemEContaQuandoUmChegaEVai) {
  static const bool gtk = gtk_init_check(nullptr, nullptr);
  ASSERT_TRUE(gtk);
  std::vector<bool> mudancas;
  BandejaIndicador bandeja;
  AtributosDaBandeja a;
  a.id = "bandeja-de-teste";
  a.dica = "Vozelo: segure a tecla e fale";
  a.menu = {{"abrir", "Abrir o Vozelo", true}, {"sair", "Sair", true}};
  a.ao_mudar_hospedeiro = [&](bool ha) { mudancas.push_back(ha); };
  const auto criada = bandeja.criar(std::move(a));
  ASSERT_TRUE(criada.has_value()) << criada.error();
  EXPECT_FALSE(*criada);
  // The watch's first answer repeats what `criar` said: nothing is told.
  for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_TRUE(mudancas.empty());

  // A watcher on a connection of its own, as another program's would be.
  GDBusConnection* outra = g_dbus_connection_new_for_address_sync(
      g_getenv("DBUS_SESSION_BUS_ADDRESS"),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  ASSERT_NE(outra, nullptr);
  const guint dono = g_bus_own_name_on_connection(outra, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                                                  nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(rodar_ate([&] { return mudancas.size() == 1; }));
  EXPECT_EQ(mudancas, std::vector<bool>{true});
  g_bus_unown_name(dono);
  EXPECT_TRUE(rodar_ate([&] { return mudancas.size() == 2; }));
  EXPECT_EQ(mudancas, (std::vector<bool>{true, false}));
  g_object_unref(outra);
}

// The default icon theme's search path, as a list.
std::vector<std::string> caminho_do_tema() {
  gchar** caminho = nullptr;
  gint n = 0;
  gtk_icon_theme_get_search_path(gtk_icon_theme_get_default(), &caminho, &n);
  std::vector<std::string> lista(caminho, caminho + n);
  g_strfreev(caminho);
  return lista;
}

// The status icon's first look for the folder happens in the fallback a moment after `criar`; the folder must
// be on the path before it, even when an earlier tray of this process had already put it there and it was
// taken away again.
TEST(BandejaIndicador, SemHospedeiroAPastaDoIconeJaEstaNoCaminhoDoTemaAntesDoIconeDeReserva) {
  static const bool gtk = gtk_init_check(nullptr, nullptr);
  ASSERT_TRUE(gtk);
  const std::string pasta =
      (std::filesystem::canonical(g_get_user_runtime_dir()) / std::string(kIdentificadorDoApp) / "icones").string();
  std::vector<std::string> antes = caminho_do_tema();
  std::erase(antes, pasta);
  std::vector<const gchar*> sem;
  for (const auto& p : antes) sem.push_back(p.c_str());
  sem.push_back(nullptr);
  gtk_icon_theme_set_search_path(gtk_icon_theme_get_default(), sem.data(), static_cast<gint>(antes.size()));

  BandejaIndicador bandeja;
  AtributosDaBandeja a;
  a.id = "bandeja-de-reserva";
  a.dica = "Vozelo";
  a.menu = {{"abrir", "Abrir o Vozelo", true}};
  const auto criada = bandeja.criar(std::move(a));
  ASSERT_TRUE(criada.has_value()) << criada.error();
  ASSERT_FALSE(*criada);
  const auto depois = caminho_do_tema();
  EXPECT_EQ(std::count(depois.begin(), depois.end(), pasta), 1) << pasta;
}

}  // namespace
}  // namespace vozelo::plataforma
