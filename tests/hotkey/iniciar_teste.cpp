/*
 * Starts the shortcut chain with test doubles at both ends, plays key movements into it and checks
 * which dictation calls come out. `iniciar` catches the key callback, the handler turns movements
 * into messages, and a separate thread passes them on to `AcoesContadas`. Destroying the returned
 * object joins that thread, so the tests check the calls after its scope has closed. The command
 * tests start no thread and look at the handler's state and the replies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hotkey/comandos.hpp"
#include "lib/despacho.hpp"
#include "hotkey/iniciar.hpp"
#include "apoio/relogio_manual.hpp"
#include "plataforma/teste/agendador_manual.hpp"
#include "plataforma/teste/teclado_gravado.hpp"

namespace vozelo::hotkey {
namespace {

using namespace std::chrono_literals;

class AcoesContadas final : public AcoesDoDitado {
 public:
  void iniciar_ditado() override { chamadas.push_back("iniciar"); }
  void soltar_ditado() override { chamadas.push_back("soltar"); }
  void trocar_modo_por_atalho() override { chamadas.push_back("trocar"); }
  void emitir_estado_travado() override { chamadas.push_back("travado"); }
  std::vector<std::string> chamadas;  // read only after the event thread was joined
};

// Produces no keys: it only gives `iniciar_hotkeys` an object to own, while the test calls the
// callback itself.
class FontesFalsas final : public plataforma::FontesDeTeclas {};

// The running object holds references to these members, so it must be destroyed before the
// fixture; the tests keep it in a local variable for that reason.
struct Iniciar : ::testing::Test {
  teste::RelogioManual relogio{0, 0};
  ManipuladorDeTeclas m{relogio};
  AcoesContadas acoes;
  std::atomic<bool> travado{false};
  std::vector<std::string> linhas;
  plataforma::TratarTecla tratar;
  // Shared, so that the count of taps can still be read once the running object is gone.
  std::shared_ptr<plataforma::teste::TecladoGravado> teclado = std::make_shared<plataforma::teste::TecladoGravado>();

  std::unique_ptr<HotkeysEmExecucao> iniciar(std::string atalho, std::string atalho_modo) {
    // The handler stamps keys from this manual clock, while the thread waits on its channel in
    // real time, so both start from the same moment.
    relogio.ir_para(std::chrono::steady_clock::now());
    ParametrosDosHotkeys p{std::move(atalho), std::move(atalho_modo),
                           [this](plataforma::TratarTecla t) -> std::unique_ptr<plataforma::FontesDeTeclas> {
                             // Keeping the callback lets the test stand in for the keyboard: each
                             // call to `tratar` is one key going down or up.
                             tratar = std::move(t);
                             return std::make_unique<FontesFalsas>();
                           },
                           teclado, nullptr};
    return iniciar_hotkeys(m, std::move(p),
                           DependenciasDoLaco{acoes, travado, {}, [this](std::string_view l) { linhas.emplace_back(l); }});
  }

  // A one-second hold: push-to-talk, so nothing waits for the second-press window.
  void segurar(const std::vector<std::uint32_t>& teclas) {
    for (auto t : teclas) tratar(t, true);
    relogio.avancar(1s);
    for (auto t : teclas) tratar(t, false);
  }
};

TEST_F(Iniciar, RegistraOsDoisAtalhosELigaFontesELaco) {
  {
    auto hotkeys = iniciar("Win+Alt", "ctrl+alt+shift");
    ASSERT_TRUE(tratar);
    segurar({91, 164});
    relogio.avancar(kJanelaDoEco + 1ms);  // the double sends no echo of its Ctrl tap
    segurar({162, 164, 160});
  }  // stops the sources, closes the channel, joins the thread after the queued messages
  // A rejected shortcut would be logged at the start, before any key, so a first line about a key
  // shows that both were accepted.
  EXPECT_TRUE(linhas.empty() || linhas.front().starts_with("[hotkey] tecla"));
  EXPECT_EQ(acoes.chamadas, (std::vector<std::string>{"iniciar", "soltar", "trocar"}));
  EXPECT_EQ(teclado->toques, 1);
}

TEST_F(Iniciar, AtalhoNaoReconhecidoCaiParaF8) {
  {
    auto hotkeys = iniciar("ctrl+ç", "");
    // 119 is F8, the fallback: holding it must dictate even though the configured text could not
    // be read.
    segurar({119});
  }
  ASSERT_FALSE(linhas.empty());
  EXPECT_EQ(linhas.front(), "[atalho] formato nao reconhecido: ctrl+ç, caindo pro padrao");
  EXPECT_EQ(acoes.chamadas, (std::vector<std::string>{"iniciar", "soltar"}));
}

TEST_F(Iniciar, AtalhoDeModoRecusadoFicaSemELogado) {
  { auto hotkeys = iniciar("Win+Alt", "alt+win"); }
  EXPECT_EQ(linhas, (std::vector<std::string>{"[atalho] o de trocar modo nao serve (alt+win), ficando sem"}));
  EXPECT_FALSE(m.copia_do_estado().combinacao_modo.has_value());
}

TEST(ComandosDoHotkey, AplicarAtalhoEAtalhoDeModoRespondemComOResultado) {
  teste::RelogioManual relogio{0, 0};
  ManipuladorDeTeclas m{relogio};
  EXPECT_EQ(aplicar_atalho(m, "Win+Alt"), base::json::Valor(true));
  // A refusal is a plain `false`, and the shortcut set just before stays in force.
  EXPECT_EQ(aplicar_atalho(m, "esc"), base::json::Valor(false));
  EXPECT_EQ(m.copia_do_estado().combinacao, ler_combinacao("win+alt"));
  EXPECT_EQ(aplicar_atalho_modo(m, "alt+win"), base::json::Valor(false));
  EXPECT_EQ(aplicar_atalho_modo(m, "ctrl+shift"), base::json::Valor(true));
  // F9 alone is refused here although a lone function key can start dictation: the rule for the
  // mode shortcut is stricter.
  EXPECT_EQ(aplicar_atalho_modo(m, "F9"), base::json::Valor(false));
  EXPECT_EQ(m.copia_do_estado().combinacao_modo, ler_combinacao("ctrl+shift"));
  // A blank text is a request to remove the mode shortcut, so it answers `true` and clears it.
  EXPECT_EQ(aplicar_atalho_modo(m, "   "), base::json::Valor(true));
  EXPECT_FALSE(m.copia_do_estado().combinacao_modo.has_value());
}

TEST(ComandosDoHotkey, ConfigNovaRegistraOuLimpaOAtalhoDeModo) {
  teste::RelogioManual relogio{0, 0};
  ManipuladorDeTeclas m{relogio};
  // The dictation shortcut has to be set first, since the refusal below comes from clashing with
  // it.
  ASSERT_TRUE(m.definir_atalho("Win+Alt"));
  registrar_atalho_modo_da_config(m, "ctrl+shift");
  EXPECT_EQ(m.copia_do_estado().combinacao_modo, ler_combinacao("ctrl+shift"));
  registrar_atalho_modo_da_config(m, "Win+Alt");  // refused: the previous one stays
  EXPECT_EQ(m.copia_do_estado().combinacao_modo, ler_combinacao("ctrl+shift"));
  registrar_atalho_modo_da_config(m, "");
  EXPECT_FALSE(m.copia_do_estado().combinacao_modo.has_value());
  EXPECT_EQ(m.copia_do_estado().combinacao, ler_combinacao("Win+Alt"));
}

// Through the dispatcher, on the handler it supplies.
TEST(ComandosDoHotkey, RespondemPeloDespachante) {
  plataforma::teste::AgendadorManual agendador;
  teste::RelogioManual relogio{0, 0};
  ManipuladorDeTeclas m{relogio};
  lib::Despachante d(agendador);
  d.fornecer<ManipuladorDeTeclas>("manipulador_de_teclas", [&m] { return &m; });
  registrar_comandos_do_hotkey(d);
  std::vector<lib::Resposta> respostas;
  // Returns the newest reply right after dispatching, so it relies on these commands answering
  // before `despachar` returns; nothing here advances the manual scheduler.
  const auto chamar = [&](const char* nome, base::json::Valor args) {
    d.despachar({nome, std::move(args), false, [&](lib::Resposta r) { respostas.push_back(std::move(r)); }});
    return respostas.back();
  };
  const auto combo = [](const char* t) { return base::json::Valor(base::json::Objeto{{"combo", base::json::Valor(t)}}); };
  EXPECT_EQ(chamar("aplicar_atalho", combo("Win+Alt")), lib::Resposta("true"));
  EXPECT_EQ(chamar("aplicar_atalho", combo("esc")), lib::Resposta("false"));
  EXPECT_EQ(chamar("aplicar_atalho_modo", combo("alt+win")), lib::Resposta("false"));
  EXPECT_EQ(chamar("aplicar_atalho_modo", combo("ctrl+shift")), lib::Resposta("true"));
  EXPECT_EQ(chamar("aplicar_atalho_modo", combo("  ")), lib::Resposta("true"));
  // A missing `combo` gives an error reply, unlike a refused shortcut, which is a successful reply
  // of "false".
  EXPECT_FALSE(chamar("aplicar_atalho", base::json::Objeto{}).has_value());
  // Neither the refused "esc" nor the call without `combo` has replaced the shortcut set first.
  EXPECT_EQ(m.copia_do_estado().combinacao, ler_combinacao("win+alt"));
}

}  // namespace
}  // namespace vozelo::hotkey
