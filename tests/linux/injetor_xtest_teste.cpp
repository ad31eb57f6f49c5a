// Simulated keys through XTEST against the test session's X server, read back by the RECORD key source as
// the hotkey sees them; and the release of every key still down when a step of a keystroke fails.
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/linux/injetor_xtest.hpp"
#include "plataforma/linux/teclas_x11.hpp"

namespace vozelo::plataforma::linux {
namespace {

using namespace std::chrono_literals;
using Evento = std::pair<std::uint32_t, bool>;

constexpr std::uint32_t kCtrl = 162, kShift = 160, kV = 'V', kEsc = 27, kInsert = 45;

struct CasoDeGesto {
  const char* nome;
  int falha_no_evento;  // index of the event that fails; -1: none
  std::vector<std::pair<std::uint8_t, bool>> enviados;
};

TEST(EnviarGesto, SoltaTudoOQueFicouApertadoQuandoUmPassoFalha) {
  const TeclaDoGesto teclas[] = {{37, "Ctrl"}, {50, "Shift"}, {55, "V"}};
  const CasoDeGesto casos[] = {
      {"tudo_certo", -1, {{37, true}, {50, true}, {55, true}, {55, false}, {50, false}, {37, false}}},
      {"primeira_recusada", 0, {{37, true}}},
      {"terceira_recusada", 2, {{37, true}, {50, true}, {55, true}, {50, false}, {37, false}}},
      {"soltura_recusada", 3, {{37, true}, {50, true}, {55, true}, {55, false}, {50, false}, {37, false}}},
  };
  for (const auto& c : casos) {
    std::vector<std::pair<std::uint8_t, bool>> enviados;
    const auto r = enviar_gesto(teclas, [&](std::uint8_t codigo, bool baixa) -> std::expected<void, std::string> {
      enviados.emplace_back(codigo, baixa);
      if (static_cast<int>(enviados.size()) - 1 == c.falha_no_evento) return std::unexpected(std::string("recusada"));
      return {};
    });
    EXPECT_EQ(enviados, c.enviados) << c.nome;
    EXPECT_EQ(r.has_value(), c.falha_no_evento < 0) << c.nome;
    if (!r) {
      EXPECT_EQ(r.error(), "recusada") << c.nome;
    }
  }
}

// Every key event the RECORD source reports.
class Gravador {
 public:
  void operator()(std::uint32_t tecla, bool baixa) {
    {
      std::lock_guard t(m_);
      eventos_.emplace_back(tecla, baixa);
    }
    cv_.notify_all();
  }
  // The events up to and including `ultimo`, waiting for it at most a few seconds (a failing run).
  std::vector<Evento> ate(Evento ultimo) {
    std::unique_lock t(m_);
    cv_.wait_for(t, 5s, [&] { return std::find(eventos_.begin(), eventos_.end(), ultimo) != eventos_.end(); });
    auto v = std::exchange(eventos_, {});
    return v;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Evento> eventos_;
};

// Each keystroke goes out as it is given, every key let go in reverse order; then Esc.
TEST(InjetorXTest, ColarComOAtalhoDadoEEsc) {
  Gravador gravador;
  auto fontes = iniciar_fontes_x11(std::ref(gravador), {true, false});
  ASSERT_EQ(fontes->esperar_instalacao(), 1);
  InjetorXTest injetor;

  ASSERT_TRUE(injetor.colar(AtalhoDeColar::ctrl_v).has_value());
  EXPECT_EQ(gravador.ate({kCtrl, false}), (std::vector<Evento>{{kCtrl, true}, {kV, true}, {kV, false}, {kCtrl, false}}));
  ASSERT_TRUE(injetor.colar(AtalhoDeColar::ctrl_shift_v).has_value());
  EXPECT_EQ(gravador.ate({kCtrl, false}), (std::vector<Evento>{{kCtrl, true}, {kShift, true}, {kV, true}, {kV, false},
                                                              {kShift, false}, {kCtrl, false}}));
  ASSERT_TRUE(injetor.colar(AtalhoDeColar::shift_insert).has_value());
  EXPECT_EQ(gravador.ate({kShift, false}),
            (std::vector<Evento>{{kShift, true}, {kInsert, true}, {kInsert, false}, {kShift, false}}));
  ASSERT_TRUE(injetor.esc().has_value());
  EXPECT_EQ(gravador.ate({kEsc, false}), (std::vector<Evento>{{kEsc, true}, {kEsc, false}}));
}

// A key held on the display is seen as held, and let go on request; the keys not asked for stay as they are.
TEST(InjetorXTest, VeEASoltaAsTeclasSeguradas) {
  Gravador gravador;
  auto fontes = iniciar_fontes_x11(std::ref(gravador), {true, false});
  ASSERT_EQ(fontes->esperar_instalacao(), 1);
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const auto tocar = [&](std::uint8_t codigo, bool baixa) {
    xcb_test_fake_input(c, baixa ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codigo, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  };
  constexpr std::uint8_t kSuperL = 133, kShiftL = 50;  // the server's default keymap
  constexpr std::uint32_t kWin = 91, kAlt = 164;
  InjetorXTest injetor;
  const std::uint32_t atalho[] = {kAlt, kWin};
  EXPECT_EQ(injetor.seguradas(atalho).value(), std::vector<std::uint32_t>{});
  tocar(kSuperL, true);
  tocar(kShiftL, true);
  EXPECT_EQ(gravador.ate({kShift, true}), (std::vector<Evento>{{kWin, true}, {kShift, true}}));
  EXPECT_EQ(injetor.seguradas(atalho).value(), std::vector<std::uint32_t>{kWin});

  ASSERT_TRUE(injetor.soltar(atalho).has_value());
  EXPECT_EQ(gravador.ate({kWin, false}), (std::vector<Evento>{{kWin, false}}));
  EXPECT_EQ(injetor.seguradas(atalho).value(), std::vector<std::uint32_t>{});
  const std::uint32_t shift[] = {kShift};
  EXPECT_EQ(injetor.seguradas(shift).value(), std::vector<std::uint32_t>{kShift});
  tocar(kShiftL, false);
  EXPECT_EQ(injetor.seguradas(shift).value(), std::vector<std::uint32_t>{});
  xcb_disconnect(c);
}

}  // namespace
}  // namespace vozelo::plataforma::linux
