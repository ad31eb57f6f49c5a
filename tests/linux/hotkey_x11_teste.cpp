// The whole hotkey on a real X server: setup's registration, both X11 sources, the XTest Ctrl tap and the
// event thread, driven by keys that xdotool sends through XTest.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "apoio/relogio_manual.hpp"
#include "hotkey/iniciar.hpp"
#include "plataforma/linux/teclas_x11.hpp"

namespace vozelo::hotkey {
namespace {

using namespace std::chrono_literals;

class AcoesEsperaveis final : public AcoesDoDitado {
 public:
  void iniciar_ditado() override { anotar("iniciar"); }
  void soltar_ditado() override { anotar("soltar"); }
  void trocar_modo_por_atalho() override { anotar("trocar"); }
  void emitir_estado_travado() override { anotar("travado"); }
  // Waits (a few seconds at most, for a failing run) until `n` calls were made.
  std::vector<std::string> esperar(std::size_t n) {
    std::unique_lock t(m_);
    cv_.wait_for(t, 5s, [&] { return chamadas_.size() >= n; });
    return chamadas_;
  }

 private:
  void anotar(const char* o) {
    {
      std::lock_guard t(m_);
      chamadas_.emplace_back(o);
    }
    cv_.notify_all();
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> chamadas_;
};

TEST(HotkeyX11, SegurarSuperAltGravaDoApertoASoltura) {
  // The handler's clock is driven by hand, so the hold lasts one second without anyone waiting for it.
  teste::RelogioManual relogio{0, 0};
  relogio.ir_para(std::chrono::steady_clock::now());
  ManipuladorDeTeclas manipulador{relogio};
  AcoesEsperaveis acoes;
  std::atomic<bool> travado{false};
  std::vector<std::string> linhas;
  std::mutex trava_linhas;
  {
    // The sources install on their own threads; the keys sent must find them listening.
    int instaladas = 0;
    plataforma::IniciarFontes fontes = [&](plataforma::TratarTecla tratar) -> std::unique_ptr<plataforma::FontesDeTeclas> {
      auto f = plataforma::linux::iniciar_fontes_x11(std::move(tratar));
      instaladas = f->esperar_instalacao();
      return f;
    };
    auto hotkeys = iniciar_hotkeys(
        manipulador,
        ParametrosDosHotkeys{"Win+Alt", "", fontes, std::make_shared<plataforma::linux::TecladoX11>(), nullptr},
        DependenciasDoLaco{acoes, travado, {}, [&](std::string_view l) {
                             std::lock_guard t(trava_linhas);
                             linhas.emplace_back(l);
                           }});
    ASSERT_EQ(instaladas, 2);
    ASSERT_EQ(std::system("xdotool keydown Super_L keydown Alt_L"), 0);
    ASSERT_EQ(acoes.esperar(1), (std::vector<std::string>{"iniciar"}));
    relogio.avancar(1s);
    ASSERT_EQ(std::system("xdotool keyup Alt_L keyup Super_L"), 0);
    EXPECT_EQ(acoes.esperar(2), (std::vector<std::string>{"iniciar", "soltar"}));
  }
  std::lock_guard t(trava_linhas);
  EXPECT_NE(std::find(linhas.begin(), linhas.end(), "[hotkey] tecla Win desceu"), linhas.end());
  EXPECT_NE(std::find(linhas.begin(), linhas.end(), "[hotkey] tecla Alt subiu"), linhas.end());
  EXPECT_FALSE(travado);
}

}  // namespace
}  // namespace vozelo::hotkey
