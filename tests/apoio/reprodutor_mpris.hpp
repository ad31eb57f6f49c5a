// Drives a stand-in MPRIS player (tests/apoio/reprodutor_mpris.py) from a test: starts it by its PID with a
// bus name and a playback state, waits for its name on the session bus, and reads or sets its state and the
// Player methods it was asked for, over the test's own GDBus connection.
#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

#include "apoio/processo_filho.hpp"

namespace vozelo::teste {

namespace mpris {

inline GDBusConnection* bus() {
  static GDBusConnection* c = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  return c;
}

inline GVariant* chamar(const std::string& nome, const char* interface, const char* metodo, GVariant* params,
                        const char* tipo) {
  return g_dbus_connection_call_sync(bus(), nome.c_str(), "/org/mpris/MediaPlayer2", interface, metodo, params,
                                     tipo ? G_VARIANT_TYPE(tipo) : nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                     nullptr);
}

}  // namespace mpris

// One stand-in player, started and ended by its PID (the test target defines VOZELO_REPRODUTOR_MPRIS, the
// script's path).
class Reprodutor {
 public:
  Reprodutor(const std::string& nome, const std::string& estado)
      : nome_("org.mpris.MediaPlayer2." + nome), processo_({VOZELO_REPRODUTOR_MPRIS, nome, estado}) {
    pronto_ = aguardar_ate([&] {
      GVariant* r = g_dbus_connection_call_sync(mpris::bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner",
                                                g_variant_new("(s)", nome_.c_str()), G_VARIANT_TYPE("(b)"),
                                                G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
      gboolean tem = FALSE;
      if (r) {
        g_variant_get(r, "(b)", &tem);
        g_variant_unref(r);
      }
      return tem == TRUE;
    });
  }
  bool pronto() const { return pronto_; }
  void encerrar() { processo_.encerrar(); }

  std::string estado() {
    GVariant* r = mpris::chamar(nome_, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", "org.mpris.MediaPlayer2.Player", "PlaybackStatus"), "(v)");
    if (!r) return "?";
    GVariant* v = nullptr;
    g_variant_get(r, "(v)", &v);
    std::string s = g_variant_get_string(v, nullptr);
    g_variant_unref(v);
    g_variant_unref(r);
    return s;
  }
  void definir(const char* estado) { soltar(mpris::chamar(nome_, "app.vozelo.Teste", "Definir", g_variant_new("(s)", estado), nullptr)); }
  void travar() { soltar(mpris::chamar(nome_, "app.vozelo.Teste", "Travar", g_variant_new("(b)", TRUE), nullptr)); }
  std::vector<std::string> chamadas() {
    std::vector<std::string> v;
    GVariant* r = mpris::chamar(nome_, "app.vozelo.Teste", "Chamadas", nullptr, "(as)");
    if (!r) return {"?"};
    GVariantIter* it = nullptr;
    g_variant_get(r, "(as)", &it);
    const gchar* s = nullptr;
    while (g_variant_iter_next(it, "&s", &s)) v.emplace_back(s);
    g_variant_iter_free(it);
    g_variant_unref(r);
    return v;
  }

 private:
  static void soltar(GVariant* v) {
    if (v) g_variant_unref(v);
  }
  std::string nome_;
  ProcessoFilho processo_;
  bool pronto_ = false;
};


}  // namespace vozelo::teste
