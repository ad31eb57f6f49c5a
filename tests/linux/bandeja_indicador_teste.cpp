// The tray on the test session's bus, which has no StatusNotifier host: `criar` says so, and a watcher that
// takes its name later (a tray extension turned on) and lets it go again is told, once per change.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <vector>

#include "plataforma/linux/bandeja_indicador.hpp"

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

}  // namespace
}  // namespace vozelo::plataforma
