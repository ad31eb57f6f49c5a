// Media sessions over MPRIS against stand-in players (tests/apoio/reprodutor_mpris.py) on the test session's
// bus: which player is paused and resumed, what is left alone, and a hung or vanished player.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apoio/processo_filho.hpp"
#include "apoio/reprodutor_mpris.hpp"
#include "plataforma/linux/midia_mpris.hpp"

namespace vozelo::plataforma::linux {
namespace {

using namespace std::chrono_literals;
using teste::Reprodutor;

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

TEST(SessoesMpris, PausaTodosQueTocamERetomaCadaUmQueAindaEstaPausado) {
  Reprodutor a("a", "Playing"), b("b", "Playing"), c("c", "Playing"), d("d", "Paused");
  ASSERT_TRUE(a.pronto() && b.pronto() && c.pronto() && d.pronto());
  SessoesMpris midia;
  ASSERT_EQ(midia.pausar(), true);
  EXPECT_EQ(a.estado(), "Paused");
  EXPECT_EQ(b.estado(), "Paused");
  EXPECT_EQ(c.estado(), "Paused");
  // During the dictation the user plays a player of their own and stops one the program paused.
  d.definir("Playing");
  c.definir("Stopped");
  ASSERT_TRUE(midia.retomar().has_value());
  EXPECT_EQ(a.chamadas(), (Chamadas{"Pause", "Play"}));
  EXPECT_EQ(b.chamadas(), (Chamadas{"Pause", "Play"}));
  EXPECT_EQ(c.chamadas(), Chamadas{"Pause"});
  EXPECT_EQ(c.estado(), "Stopped");
  EXPECT_EQ(d.chamadas(), Chamadas{});
  // The next dictation pauses what plays now, and its resume asks only those.
  ASSERT_EQ(midia.pausar(), true);
  a.definir("Stopped");
  ASSERT_TRUE(midia.retomar().has_value());
  EXPECT_EQ(a.chamadas(), (Chamadas{"Pause", "Play", "Pause"}));
  EXPECT_EQ(b.chamadas(), (Chamadas{"Pause", "Play", "Pause", "Play"}));
  EXPECT_EQ(d.chamadas(), (Chamadas{"Pause", "Play"}));
  EXPECT_EQ(c.chamadas(), Chamadas{"Pause"});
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
