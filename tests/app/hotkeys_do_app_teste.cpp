// The hotkeys in the setup step, against the platform doubles: both combinations registered from the stored
// settings, the key sources and the event thread started, key events of the dictation combination shown to
// the pages.
#include <gtest/gtest.h>

#include <chrono>

#include "apoio/mundo_do_app.hpp"
#include "hotkey/manipulador.hpp"
#include "apoio/relogio_manual.hpp"
#include "app/hotkeys_do_app.hpp"
#include "app/inicio.hpp"
#include "plataforma/teste/teclado_gravado.hpp"

namespace vozelo::app {
using namespace lib;
namespace {

class FontesFalsas final : public plataforma::FontesDeTeclas {};

struct HotkeysNoInicio : ::testing::Test {
  teste::MundoDoApp m;
  teste::RelogioManual relogio_das_teclas{0, 0};
  hotkey::ManipuladorDeTeclas manipulador{relogio_das_teclas};
  plataforma::TratarTecla tratar;
  std::shared_ptr<plataforma::teste::TecladoGravado> teclado = std::make_shared<plataforma::teste::TecladoGravado>();

  void guardar(const Config& c) {
    std::filesystem::create_directories(m.pasta);
    ASSERT_TRUE(gravar_config(m.pasta, c).has_value());
  }
  // Runs the program; `durante` runs in the loop after setup. When it returns the application handle is gone,
  // so the event thread has handled every queued message.
  int rodar(std::function<void(nucleo::Aplicativo&)> durante) {
    relogio_das_teclas.ir_para(std::chrono::steady_clock::now());
    Partida p{m.aplicacao, nullptr, &m.janelas, &m.bandeja, &m.processo, &m.relogio};
    p.plataforma.iniciar_fontes = [this](plataforma::TratarTecla t) -> std::unique_ptr<plataforma::FontesDeTeclas> {
      tratar = std::move(t);
      return std::make_unique<FontesFalsas>();
    };
    p.plataforma.teclado = teclado;
    p.manipulador_de_teclas = &manipulador;
    return rodar_app(p, m.tarefas,
                     [&](nucleo::Aplicativo& app) { m.aplicacao.postar([&app, durante] { durante(app); }); });
  }
};

TEST_F(HotkeysNoInicio, AtalhoRecusadoCaiParaF8EATeclaChegaAsPaginas) {
  // Loading the settings already replaces a text that does not parse; the handler still refuses one that
  // holds its current mode-switch combination.
  ASSERT_TRUE(manipulador.definir_atalho("F9"));
  ASSERT_TRUE(manipulador.definir_atalho_modo("ctrl+shift"));
  Config c;
  c.atalho = "ctrl+shift+alt";
  c.atalho_modo = "ctrl+shift";
  guardar(c);
  testing::internal::CaptureStderr();
  EXPECT_EQ(rodar([&](nucleo::Aplicativo& app) {
              EXPECT_NE(app.hotkeys, nullptr);
              const hotkey::EstadoHotkey e = manipulador.copia_do_estado();
              EXPECT_TRUE(hotkey::mesma_combinacao(e.combinacao, *hotkey::ler_combinacao("F8")));
              ASSERT_TRUE(e.combinacao_modo.has_value());
              EXPECT_TRUE(hotkey::mesma_combinacao(*e.combinacao_modo, *hotkey::ler_combinacao("ctrl+shift")));
              ASSERT_TRUE(tratar);
              tratar(119, true);  // F8
              relogio_das_teclas.avancar(std::chrono::seconds(1));
              tratar(119, false);
              tratar(65, true);  // a letter: not part of the combination, not shown
            }),
            0);
  const std::string diario = testing::internal::GetCapturedStderr();
  EXPECT_NE(diario.find("[atalho] formato nao reconhecido: ctrl+shift+alt, caindo pro padrao\n"), std::string::npos) << diario;
  EXPECT_NE(diario.find("[hotkey] tecla F8 desceu\n"), std::string::npos) << diario;
  std::vector<std::pair<std::string, std::string>> teclas;
  for (const auto& e : m.janelas.entregues())
    if (e.evento == "vozelo:tecla") teclas.emplace_back(e.evento, e.dados);
  EXPECT_EQ(teclas, (std::vector<std::pair<std::string, std::string>>{
                        {"vozelo:tecla", R"({"nome":"F8","baixa":true})"},
                        {"vozelo:tecla", R"({"nome":"F8","baixa":false})"}}));
}

TEST_F(HotkeysNoInicio, AtalhoGuardadoValeEModoVazioNaoRegistraNada) {
  Config c;
  c.atalho = "ctrl+alt";
  guardar(c);
  testing::internal::CaptureStderr();
  rodar([&](nucleo::Aplicativo&) {
    const hotkey::EstadoHotkey e = manipulador.copia_do_estado();
    EXPECT_TRUE(hotkey::mesma_combinacao(e.combinacao, *hotkey::ler_combinacao("ctrl+alt")));
    EXPECT_FALSE(e.combinacao_modo.has_value());
  });
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("[atalho]"), std::string::npos);
}

}  // namespace
}  // namespace vozelo::app
