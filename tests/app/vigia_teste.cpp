// The white-screen watchdog, with its delays fired by hand.
#include <gtest/gtest.h>

#include "apoio/mundo_do_app.hpp"
#include "app/comandos.hpp"
#include "app/vigia.hpp"

namespace vozelo::app {
using namespace lib;
namespace {

using namespace std::chrono_literals;

// The log is compared whole, so these must match the watchdog's output byte for byte, trailing
// newline included.
constexpr const char* kEscondida = "[tela] front nao montou em 15s, mas a janela esta escondida (normal)\n";
constexpr const char* kBranca = "[tela] BRANCA: 15s com a janela visivel e o front nao montou; recarregando\n";
constexpr const char* kDeNovo = "[tela] BRANCA de novo depois do reload; nao vou insistir\n";

struct Cenario {
  const char* nome;
  bool tem_janela;
  bool visivel;
  bool consulta_falha;
  bool monta_antes;       // front_montou before the first check
  bool monta_no_reload;   // front_montou between the reload and the second check
  // Expected stderr. It is not consulted when monta_antes is set, because that branch compares
  // with the mounted line instead.
  std::string diario;
  std::size_t reloads;
};

TEST(VigiaTeste, Cenarios) {
  const Cenario cenarios[] = {
      {"montou a tempo", true, true, false, true, false, "", 0},
      {"sem janela", false, true, false, false, false, "", 0},
      {"escondida", true, false, false, false, false, kEscondida, 0},
      {"consulta falha conta como escondida", true, true, true, false, false, kEscondida, 0},
      {"o reload resolve", true, true, false, false, true, std::string(kBranca) + "[tela] o front montou em 0 ms\n", 1},
      {"o reload não resolve", true, true, false, false, false, std::string(kBranca) + kDeNovo, 1},
  };
  for (const Cenario& c : cenarios) {
    teste::MundoDoApp m;
    // The first check is due at 150 ms and the second 120 ms after it, at 270 ms of manual time.
    m.app.atrasos_do_vigia = {150ms, 120ms};
    if (c.tem_janela) {
      plataforma::AtributosDeJanela a;
      a.rotulo = "main";
      a.visivel = c.visivel;
      (void)m.janelas.criar(a);
      // With the query failing, a window created visible must still count as hidden: logged as
      // such and not reloaded.
      m.janelas.falsa("main")->falhar(c.consulta_falha);
    }
    testing::internal::CaptureStderr();
    vigiar_tela_branca(m.app);
    // One millisecond short of the first delay, so nothing may have been posted to the application
    // yet.
    m.tarefas.avancar(149ms);
    EXPECT_EQ(m.aplicacao.postadas(), 0u) << c.nome;
    if (c.monta_antes) front_montou(m.app);
    m.tarefas.avancar(1ms);
    m.aplicacao.rodar_postadas();
    if (c.monta_no_reload) front_montou(m.app);
    // Stops at 269 ms, one short of the second check. The capture is split after this so that the
    // give-up line can be shown to arrive only in the later part.
    m.tarefas.avancar(119ms);
    m.aplicacao.rodar_postadas();
    const std::string antes_do_fim = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    m.tarefas.avancar(1h);
    m.aplicacao.rodar_postadas();
    const std::string no_fim = testing::internal::GetCapturedStderr();
    const std::string diario = antes_do_fim + no_fim;
    if (c.monta_antes) {
      EXPECT_EQ(diario, "[tela] o front montou em 0 ms\n") << c.nome;
    } else {
      EXPECT_EQ(diario, c.diario) << c.nome;
      // The second check comes exactly at its delay, not before.
      if (c.reloads && !c.monta_no_reload) {
        EXPECT_EQ(no_fim, kDeNovo) << c.nome;
      }
    }
    std::size_t reloads = 0;
    if (auto* j = m.janelas.falsa("main"))
      for (const auto& p : j->pedidos()) reloads += p == "script:location.reload()";
    EXPECT_EQ(reloads, c.reloads) << c.nome;
    // No delay may be left pending, not even in the rows that end without a reload.
    EXPECT_EQ(m.tarefas.atrasadas(), 0u) << c.nome;
  }
}

}  // namespace
}  // namespace vozelo::app
