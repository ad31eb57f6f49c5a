// Media sessions over MPRIS against stand-in players (tests/apoio/reprodutor_mpris.py) on the test session's
// bus: which player is paused and resumed, what is left alone, and a hung or vanished player.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apoio/processo_filho.hpp"
#include "plataforma/linux/midia_mpris.hpp"

namespace vozelo::plataforma::linux {
namespace {

using namespace std::chrono_literals;

GDBusConnection* bus() {
  static GDBusConnection* c = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  return c;
}

GVariant* chamar(const std::string& nome, const char* interface, const char* metodo, GVariant* params,
                 const char* tipo) {
  return g_dbus_connection_call_sync(bus(), nome.c_str(), "/org/mpris/MediaPlayer2", interface, metodo, params,
                                     tipo ? G_VARIANT_TYPE(tipo) : nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                     nullptr);
}

// One stand-in player, started and ended by its PID.
class Reprodutor {
 public:
  Reprodutor(const std::string& nome, const std::string& estado)
      : nome_("org.mpris.MediaPlayer2." + nome), processo_({VOZELO_REPRODUTOR_MPRIS, nome, estado}) {
    pronto_ = teste::aguardar_ate([&] {
      GVariant* r = g_dbus_connection_call_sync(bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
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
    GVariant* r = chamar(nome_, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", "org.mpris.MediaPlayer2.Player", "PlaybackStatus"), "(v)");
    if (!r) return "?";
    GVariant* v = nullptr;
    g_variant_get(r, "(v)", &v);
    std::string s = g_variant_get_string(v, nullptr);
    g_variant_unref(v);
    g_variant_unref(r);
    return s;
  }
  void definir(const char* estado) { soltar(chamar(nome_, "app.vozelo.Teste", "Definir", g_variant_new("(s)", estado), nullptr)); }
  void travar() { soltar(chamar(nome_, "app.vozelo.Teste", "Travar", g_variant_new("(b)", TRUE), nullptr)); }
  std::vector<std::string> chamadas() {
    std::vector<std::string> v;
    GVariant* r = chamar(nome_, "app.vozelo.Teste", "Chamadas", nullptr, "(as)");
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
  teste::ProcessoFilho processo_;
  bool pronto_ = false;
};

using Chamadas = std::vector<std::string>;

TEST(SessoesMpris, PausaOQueTocaERetomaSoOQuePausou) {
  Reprodutor tocando("tocando", "Playing"), parado("parado", "Paused");
  ASSERT_TRUE(tocando.pronto() && parado.pronto());
  SessoesMpris midia;
  EXPECT_EQ(midia.pausar(), true);
  EXPECT_EQ(tocando.estado(), "Paused");
  ASSERT_TRUE(midia.retomar().has_value());
  EXPECT_EQ(tocando.estado(), "Playing");
  EXPECT_EQ(tocando.chamadas(), (Chamadas{"Pause", "Play"}));
  // The user's own pause stays.
  EXPECT_EQ(parado.chamadas(), Chamadas{});
  EXPECT_EQ(parado.estado(), "Paused");
  // Nothing to resume a second time.
  ASSERT_TRUE(midia.retomar().has_value());
  EXPECT_EQ(tocando.chamadas(), (Chamadas{"Pause", "Play"}));
}

TEST(SessoesMpris, NadaTocandoNaoPausaESemReprodutorEFalha) {
  SessoesMpris midia;
  EXPECT_EQ(midia.pausar(), std::unexpected(std::string("nenhum reprodutor de mídia aberto")));
  EXPECT_TRUE(midia.retomar().has_value());
  Reprodutor parado("parado", "Stopped");
  ASSERT_TRUE(parado.pronto());
  EXPECT_EQ(midia.pausar(), false);
  EXPECT_TRUE(midia.retomar().has_value());
  EXPECT_EQ(parado.chamadas(), Chamadas{});
}

TEST(SessoesMpris, MidiaQueOUsuarioRetomouOuOutraQueTocaFicaComoEsta) {
  Reprodutor a("a", "Playing"), b("b", "Paused");
  ASSERT_TRUE(a.pronto() && b.pronto());
  SessoesMpris midia;
  ASSERT_EQ(midia.pausar(), true);
  // During the dictation the user starts another player: it is the current session, and it plays.
  b.definir("Playing");
  ASSERT_TRUE(midia.retomar().has_value());
  EXPECT_EQ(a.estado(), "Paused");
  EXPECT_EQ(a.chamadas(), Chamadas{"Pause"});
  EXPECT_EQ(b.chamadas(), Chamadas{});
}

TEST(SessoesMpris, ReprodutorQueFechouOuTravouEFalhaNoPrazo) {
  SessoesMpris midia(300ms);
  {
    Reprodutor a("a", "Playing");
    ASSERT_TRUE(a.pronto());
    ASSERT_EQ(midia.pausar(), true);
    a.encerrar();
  }
  EXPECT_FALSE(midia.retomar().has_value());
  Reprodutor travado("travado", "Playing");
  ASSERT_TRUE(travado.pronto());
  travado.travar();
  const auto antes = std::chrono::steady_clock::now();
  const auto r = midia.pausar();
  EXPECT_FALSE(r.has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - antes, 3s);
}

}  // namespace
}  // namespace vozelo::plataforma::linux
