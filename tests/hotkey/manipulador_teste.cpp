/*
 * Feeds single key events to the hotkey handler and checks the messages, Ctrl taps and state that
 * come out. The fixture wires one handler to a manual clock, a channel and a recording keyboard. A
 * step sends one key event, empties the channel and compares the text of what came out, so the
 * handler's state carries on from step to step while the messages do not. Time moves only when a
 * test moves the clock, which is how the echo window and the message stamps are put under control.
 * The last tests need no fixture: they cover a handler without a channel, the display names of
 * keys and the comparison of combinations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hotkey/manipulador.hpp"
#include "apoio/relogio_manual.hpp"
#include "plataforma/teste/teclado_gravado.hpp"

namespace vozelo::hotkey {
namespace {

// Windows virtual-key codes. The modifiers are the left-hand ones, and the handler reports them by
// the shared name, such as "Alt" for 164.
constexpr TeclaVirtual kWin = 91, kAlt = 164, kCtrl = 162, kShift = 160, kD = 'D', kF8 = 119;

// The instant of the event is left out of the text, so sequences compared through it say nothing
// about time. That is checked apart, on the events themselves.
std::string descrever(const EventoHotkey& e) {
  switch (e.tipo) {
    case EventoHotkey::Tipo::apertou: return "Apertou";
    case EventoHotkey::Tipo::soltou: return "Soltou";
    case EventoHotkey::Tipo::trocar_modo: return "TrocarModo";
    case EventoHotkey::Tipo::tecla: return "Tecla " + e.nome + (e.baixa ? " desceu" : " subiu");
  }
  return "?";
}

struct Manipulador : ::testing::Test {
  // Members are built in declaration order, and the handler takes the clock in its constructor, so
  // the clock has to stay above it.
  teste::RelogioManual relogio{0, 0};
  ManipuladorDeTeclas m{relogio};
  std::shared_ptr<CanalHotkey> canal = std::make_shared<CanalHotkey>();
  std::shared_ptr<plataforma::teste::TecladoGravado> teclado = std::make_shared<plataforma::teste::TecladoGravado>();

  void SetUp() override {
    // A handler accepts a channel once and refuses the second. Each test gets a fresh fixture, so
    // this first call must succeed.
    ASSERT_TRUE(m.ligar_canal(canal));
    m.ligar_teclado(teclado);
  }

  // Empties the channel, so the next call returns only what was sent after this one.
  std::vector<EventoHotkey> drenar() {
    std::vector<EventoHotkey> v;
    while (auto e = canal->tentar_receber()) v.push_back(std::move(*e));
    return v;
  }

  // What one key event caused: its messages in order, then "+ctrl" per Ctrl tap.
  std::string tecla(TeclaVirtual t, bool baixa) {
    // The keyboard's counter runs for the whole test, so the taps of one event are the difference
    // from the count taken here.
    const int antes = teclado->toques;
    m.tratar_tecla(t, baixa);
    std::string s;
    for (const auto& e : drenar()) s += (s.empty() ? "" : ", ") + descrever(e);
    for (int i = antes; i < teclado->toques; ++i) s += (s.empty() ? "" : " ") + std::string("+ctrl");
    return s;
  }

  // Feeds a sequence (key, down) and compares what each event caused.
  void sequencia(const std::vector<std::tuple<TeclaVirtual, bool, std::string>>& passos) {
    // The steps share one handler, so a wrong step can make the later ones fail too. Read the
    // first failure first.
    for (const auto& [t, baixa, esperado] : passos) EXPECT_EQ(tecla(t, baixa), esperado) << t << (baixa ? " desce" : " sobe");
  }
};

// The tap comes with the first release, while Win is still down. Win going up afterwards adds no
// second one.
TEST_F(Manipulador, WinAltMandaTeclasApertouSoltouEToqueDeCtrl) {
  ASSERT_TRUE(m.definir_atalho("Win+Alt"));
  sequencia({{kWin, true, "Tecla Win desceu"},
             {kAlt, true, "Tecla Alt desceu, Apertou"},
             {kAlt, false, "Tecla Alt subiu, Soltou +ctrl"},
             {kWin, false, "Tecla Win subiu"}});
}

// D is not in the combination, so it gives no message, but the handler still notes it: the same
// release of Alt that taps in a plain hold does not tap here.
TEST_F(Manipulador, OutraTeclaDuranteACombinacaoEvitaOToque) {
  ASSERT_TRUE(m.definir_atalho("Win+Alt"));
  sequencia({{kWin, true, "Tecla Win desceu"},
             {kAlt, true, "Tecla Alt desceu, Apertou"},
             {kD, true, ""},
             {kD, false, ""},
             {kAlt, false, "Tecla Alt subiu, Soltou"},
             {kWin, false, "Tecla Win subiu"}});
}

// Only a change of state counts. A press of a key already down, or a release of one already up,
// yields nothing, whichever source it came from. So a third Alt press cannot announce a second
// hold, and a second Alt release cannot tap again.
TEST_F(Manipulador, RepeticoesECopiasDaSegundaFonteNaoMandamNada) {
  ASSERT_TRUE(m.definir_atalho("Win+Alt"));
  sequencia({{kWin, true, "Tecla Win desceu"}, {kWin, true, ""},  // second source
             {kWin, true, ""},                                     // auto-repeat
             {kAlt, true, "Tecla Alt desceu, Apertou"}, {kAlt, true, ""}, {kAlt, true, ""},
             {kAlt, false, "Tecla Alt subiu, Soltou +ctrl"}, {kAlt, false, ""},
             {kWin, false, "Tecla Win subiu"}, {kWin, false, ""}});
}

// The key is reported before the hold it completes, on the way down and on the way up. No modifier
// takes part, so no tap follows.
TEST_F(Manipulador, TeclaDeFuncaoSozinhaNaoTocaCtrl) {
  ASSERT_TRUE(m.definir_atalho("F8"));
  sequencia({{kF8, true, "Tecla F8 desceu, Apertou"}, {kF8, false, "Tecla F8 subiu, Soltou"}});
}

// Ctrl and Shift are reported by name, but a letter has no display name, so D shows only as the
// start and end of the hold.
TEST_F(Manipulador, LetraCompletaACombinacaoSemMensagemDeTecla) {
  ASSERT_TRUE(m.definir_atalho("ctrl+shift+d"));
  sequencia({{kCtrl, true, "Tecla Ctrl desceu"},
             {kShift, true, "Tecla Shift desceu"},
             {kD, true, "Apertou"},
             {kD, false, "Soltou"},  // not only modifiers: no tap
             {kShift, false, "Tecla Shift subiu"},
             {kCtrl, false, "Tecla Ctrl subiu"}});
}

// While the flag is set, each press of a Windows key taps Ctrl at once, the left one (91) and the
// right one (92) alike. Win is not part of F8, so it gives no key message. The handler reads the
// flag at each press, through the pointer: clearing it is enough to stop the taps.
TEST_F(Manipulador, ApresentacaoPendenteTocaCtrlACadaTeclaWindows) {
  std::atomic<bool> pendente{true};
  m.ligar_apresentacao(&pendente);
  ASSERT_TRUE(m.definir_atalho("F8"));
  sequencia({{kWin, true, "+ctrl"}, {kWin, false, ""}, {92, true, "+ctrl"}, {92, false, ""}});
  relogio.avancar(kJanelaDoEco * 2);
  pendente = false;
  sequencia({{kWin, true, ""}, {kWin, false, ""}});
}

// The mode combination holds the whole dictation one plus Shift, so dictation starts on the way to
// it. Each press of Shift then switches the mode again without ending the hold. D pressed on top
// of all three does end it, though Ctrl and Alt are still down; in a plain Win+Alt hold the same D
// changes nothing.
TEST_F(Manipulador, ComboDeModoNaFrenteDoDeDitado) {
  ASSERT_TRUE(m.definir_atalho("ctrl+alt"));
  ASSERT_TRUE(m.definir_atalho_modo("ctrl+alt+shift"));
  sequencia({{kCtrl, true, "Tecla Ctrl desceu"},
             {kAlt, true, "Tecla Alt desceu, Apertou"},
             {kShift, true, "TrocarModo"},
             {kShift, false, ""},  // releasing Shift instead of pressing another key changes nothing
             {kShift, true, "TrocarModo"},
             {kD, true, "Soltou"},  // Shift was another key: no tap
             {kD, false, ""}});
}

// A mode combination is refused when it equals the dictation one in any order, case or repetition,
// or when it is contained in it. The opposite is allowed: "win+alt+shift" contains "Win+Alt" and
// passes, and "ctrl+alt", which only shares Alt with it, passes too.
TEST_F(Manipulador, RegrasDoAtalhoDeModo) {
  ASSERT_TRUE(m.definir_atalho("Win+Alt"));
  struct Caso {
    const char* texto;
    bool aceito;
  };
  for (const Caso c : {Caso{"Win+Alt", false}, {"alt+win", false}, {"alt + WIN + alt", false},
                       {"alt", false},  // contained in the dictation combination: dictation would never start
                       {"F9", false}, {"d", false}, {"ctrl+ç", false},
                       {"ctrl+alt", true}, {"win+alt+shift", true}})
    EXPECT_EQ(m.definir_atalho_modo(c.texto), c.aceito) << c.texto;
  EXPECT_TRUE(m.copia_do_estado().combinacao_modo.has_value());
  // Two texts were accepted in the loop, and the later one replaced the earlier.
  EXPECT_EQ(m.copia_do_estado().combinacao_modo, ler_combinacao("win+alt+shift"));
  // Blank text counts as success and removes the mode combination. Each round sets one first, so
  // there is something to remove.
  for (const char* vazio : {"", "   "}) {
    ASSERT_TRUE(m.definir_atalho_modo("ctrl+shift"));
    EXPECT_TRUE(m.definir_atalho_modo(vazio));
    EXPECT_FALSE(m.copia_do_estado().combinacao_modo.has_value());
  }
}

// "shift+ctrl" is the mode combination itself and "ctrl+shift+d" contains it, so both are refused.
// The other three are refused whatever the mode combination is.
TEST_F(Manipulador, AtalhoDeDitadoQueEngoleODeModoERecusado) {
  ASSERT_TRUE(m.definir_atalho("ctrl+alt"));
  ASSERT_TRUE(m.definir_atalho_modo("ctrl+shift"));
  for (const char* recusado : {"shift+ctrl", "ctrl+shift+d", "a", "esc", "ctrl+ç"})
    EXPECT_FALSE(m.definir_atalho(recusado)) << recusado;
  // A refused text leaves the combination in force as it was.
  EXPECT_EQ(m.copia_do_estado().combinacao, ler_combinacao("ctrl+alt"));
  EXPECT_TRUE(m.definir_atalho("F8"));
}

// The program's own Ctrl tap, seen again by both sources, must neither start nor end a combination.
TEST_F(Manipulador, OToqueDeCtrlDoProgramaNaoVoltaComoCombinacao) {
  // Three combinations with both release orders make six rounds. With Ctrl released last, the echo
  // arrives while the user still holds the real Ctrl, so its release could be mistaken for the
  // user's.
  for (const bool ctrl_primeiro : {true, false})
  for (const char* combo : {"ctrl+alt", "win+ctrl", "ctrl+shift+alt"}) {
    SCOPED_TRACE(std::string(combo) + (ctrl_primeiro ? ", Ctrl solto primeiro" : ", Ctrl solto por ultimo"));
    // A new handler each round starts with no keys held. The fixture's own handler gets no keys in
    // this test.
    ManipuladorDeTeclas n{relogio};
    auto c = std::make_shared<CanalHotkey>();
    auto t = std::make_shared<plataforma::teste::TecladoGravado>();
    ASSERT_TRUE(n.ligar_canal(c));
    n.ligar_teclado(t);
    // The echo as the two sources deliver it: one source's press and release, then the other's.
    t->ao_tocar = [&] {
      // One tap comes back as four events. If an echoed press counted as Ctrl going down, it could
      // complete the combination again and raise the count of starts above one.
      for (int fonte = 0; fonte < 2; ++fonte) {
        n.tratar_tecla(kCtrl, true);
        n.tratar_tecla(kCtrl, false);
      }
    };
    ASSERT_TRUE(n.definir_atalho(combo));
    const auto combinacao = *ler_combinacao(combo);
    std::vector<TeclaVirtual> outras;
    // A token lists the key codes that satisfy it. Tokens that take the left Ctrl are skipped,
    // because Ctrl is pressed by hand below; the others are played by their first code.
    // "ctrl+shift+alt" leaves two keys here.
    for (const Token& tk : combinacao)
      if (std::ranges::find(tk, kCtrl) == tk.end()) outras.push_back(tk.front());
    n.tratar_tecla(kCtrl, true);
    for (TeclaVirtual k : outras) n.tratar_tecla(k, true);
    if (ctrl_primeiro) n.tratar_tecla(kCtrl, false);
    relogio.avancar(std::chrono::milliseconds(20));
    for (TeclaVirtual k : outras) n.tratar_tecla(k, false);
    if (!ctrl_primeiro) n.tratar_tecla(kCtrl, false);
    int apertou = 0, soltou = 0;
    while (auto e = c->tentar_receber()) {
      apertou += e->tipo == EventoHotkey::Tipo::apertou;
      soltou += e->tipo == EventoHotkey::Tipo::soltou;
    }
    EXPECT_EQ(apertou, 1);
    EXPECT_EQ(soltou, 1);
    EXPECT_EQ(t->toques, 1);
    // No key may stay marked as held, neither by an echoed press nor by a real release taken for
    // the echo.
    EXPECT_TRUE(n.copia_do_estado().teclas_apertadas.empty());
    relogio.avancar(kJanelaDoEco * 2);
  }
}

// The clock stands still during the first sequence, so the tap and the real release of Ctrl share
// one instant. That release is still reported: inside the window it is presses that are ignored.
TEST_F(Manipulador, CtrlDoUsuarioDepoisDaJanelaDoEcoContaDeNovo) {
  ASSERT_TRUE(m.definir_atalho("ctrl+alt"));
  sequencia({{kCtrl, true, "Tecla Ctrl desceu"}, {kAlt, true, "Tecla Alt desceu, Apertou"},
             {kAlt, false, "Tecla Alt subiu, Soltou +ctrl"}, {kCtrl, false, "Tecla Ctrl subiu"}});
  // Inside the window a press is taken for the echo; after it, Ctrl counts again.
  relogio.avancar(kJanelaDoEco + std::chrono::milliseconds(1));
  sequencia({{kCtrl, true, "Tecla Ctrl desceu"}, {kAlt, true, "Tecla Alt desceu, Apertou"}});
}

TEST_F(Manipulador, MensagensLevamOInstanteEmQueATeclaChegou) {
  ASSERT_TRUE(m.definir_atalho("Win+Alt"));
  relogio.ir_para(teste::RelogioManual::em(1000));
  m.tratar_tecla(kWin, true);
  relogio.ir_para(teste::RelogioManual::em(1100));
  m.tratar_tecla(kAlt, true);
  relogio.ir_para(teste::RelogioManual::em(1449));
  m.tratar_tecla(kAlt, false);
  const auto v = drenar();
  // Nothing was drained in between, so all five are here: Win down, Alt down, start, Alt up, end.
  // A start or end carries the instant of the key that caused it, 1100 and 1449.
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[0], EventoHotkey::tecla("Win", true, teste::RelogioManual::em(1000)));
  EXPECT_EQ(v[2], EventoHotkey::apertou(teste::RelogioManual::em(1100)));
  EXPECT_EQ(v[4], EventoHotkey::soltou(teste::RelogioManual::em(1449)));
}

// A key held while the combination changes is still reported when it goes up.
TEST_F(Manipulador, TrocarOAtalhoAindaAnunciaASolturaDasTeclasSeguradas) {
  ASSERT_TRUE(m.definir_atalho("Win+Alt"));
  sequencia({{kWin, true, "Tecla Win desceu"}});
  ASSERT_TRUE(m.definir_atalho("ctrl+alt"));
  sequencia({{kWin, false, "Tecla Win subiu"},
             {kCtrl, true, "Tecla Ctrl desceu"},
             {kAlt, true, "Tecla Alt desceu, Apertou"}});
}

// Changing the combination while its hold was announced ends that hold.
TEST_F(Manipulador, TrocarOAtalhoDuranteUmaSeguradaTerminaEla) {
  ASSERT_TRUE(m.definir_atalho("Win+Alt"));
  sequencia({{kWin, true, "Tecla Win desceu"}, {kAlt, true, "Tecla Alt desceu, Apertou"}});
  ASSERT_TRUE(m.definir_atalho("ctrl+alt"));
  // This end comes from the change of combination, not from a key. If no message was sent, at()
  // throws and the test fails.
  EXPECT_EQ(descrever(drenar().at(0)), "Soltou");
  // The hold is already over, so the releases are reported as keys only, with no second end and no
  // tap.
  sequencia({{kAlt, false, "Tecla Alt subiu"}, {kWin, false, "Tecla Win subiu"}});
}

// While a capture listens the keys are reported and nothing else happens: no dictation, no mode switch, no
// tap, not even the presentation's one. Afterwards both combinations work again.
TEST_F(Manipulador, CapturaSuspendeOsAtalhos) {
  std::atomic<bool> apresentacao{true};
  m.ligar_apresentacao(&apresentacao);
  ASSERT_TRUE(m.definir_atalho("Win+Alt"));
  ASSERT_TRUE(m.definir_atalho_modo("ctrl+shift"));
  m.suspender(true);
  // Only keys of the dictation combination are reported, so Ctrl and Shift, which belong to the
  // mode one, stay silent. Win would tap here if the suspension did not hold back the
  // presentation's tap.
  sequencia({{kWin, true, "Tecla Win desceu"},
             {kAlt, true, "Tecla Alt desceu"},
             {kAlt, false, "Tecla Alt subiu"},
             {kWin, false, "Tecla Win subiu"},
             {kCtrl, true, ""},
             {kShift, true, ""},
             {kShift, false, ""},
             {kCtrl, false, ""}});
  m.suspender(false);
  apresentacao = false;
  sequencia({{kCtrl, true, ""}, {kShift, true, "TrocarModo"}, {kShift, false, ""}, {kCtrl, false, ""}});
  sequencia({{kWin, true, "Tecla Win desceu"},
             {kAlt, true, "Tecla Alt desceu, Apertou"},
             {kAlt, false, "Tecla Alt subiu, Soltou +ctrl"},
             {kWin, false, "Tecla Win subiu"}});
}

// The capture of Win+Alt+Shift while the talk hotkey is Win+Alt: the user holds the old combination on the
// way, the capture ends at the first release and installs the new one while Win and Alt are still down.
// Nothing is dictated, both releases are reported, and the new combination works from its next press.
TEST_F(Manipulador, CapturaQueSeguraOAtalhoAtualNaoDitaENaoPerdeSolturas) {
  ASSERT_TRUE(m.definir_atalho("Win+Alt"));
  m.suspender(true);
  sequencia({{kWin, true, "Tecla Win desceu"},
             {kAlt, true, "Tecla Alt desceu"},
             {kShift, true, ""},
             {kShift, false, ""}});
  // The new combination is set while still suspended and with Win and Alt down. Both belong to it
  // as well, and Shift is already up, so lifting the suspension finds no complete combination.
  ASSERT_TRUE(m.definir_atalho("Win+Alt+Shift"));
  m.suspender(false);
  sequencia({{kAlt, false, "Tecla Alt subiu"},
             {kWin, false, "Tecla Win subiu"},
             {kWin, true, "Tecla Win desceu"},
             {kAlt, true, "Tecla Alt desceu"},
             {kShift, true, "Tecla Shift desceu, Apertou"}});
}

// A hold that began during the capture and outlasts it stays silent until it is let go.
TEST_F(Manipulador, SeguradaQueComecouNaCapturaTerminaCalada) {
  ASSERT_TRUE(m.definir_atalho("Win+Alt"));
  m.suspender(true);
  sequencia({{kWin, true, "Tecla Win desceu"}, {kAlt, true, "Tecla Alt desceu"}});
  m.suspender(false);
  // No start was announced, so Alt going up brings no end. Win is still held, so pressing Alt
  // again completes the combination and starts a normal hold.
  sequencia({{kAlt, false, "Tecla Alt subiu"}, {kAlt, true, "Tecla Alt desceu, Apertou"}});
}

// Without a channel the handler still follows the keys, and its messages are dropped, not queued:
// the first thing the channel receives is the release of Alt, not the earlier presses. The clock
// stays at zero, hence the empty instants. No keyboard is connected either, and the release must
// work without one.
TEST(ManipuladorSemCanal, ProcessaMasNaoMandaESoLigaOCanalUmaVez) {
  teste::RelogioManual relogio{0, 0};
  ManipuladorDeTeclas m{relogio};
  ASSERT_TRUE(m.definir_atalho("Win+Alt"));
  m.tratar_tecla(kWin, true);
  m.tratar_tecla(kAlt, true);
  EXPECT_TRUE(m.copia_do_estado().ativo);
  auto primeiro = std::make_shared<CanalHotkey>(), segundo = std::make_shared<CanalHotkey>();
  EXPECT_TRUE(m.ligar_canal(primeiro));
  EXPECT_FALSE(m.ligar_canal(segundo));
  m.tratar_tecla(kAlt, false);
  EXPECT_EQ(primeiro->tentar_receber(), EventoHotkey::tecla("Alt", false, {}));
  EXPECT_EQ(primeiro->tentar_receber(), EventoHotkey::soltou({}));
  EXPECT_FALSE(segundo->tentar_receber().has_value());
}

// Left, right and generic codes of a modifier share one name. Function keys have names from 112
// (F1) to 123 (F12) only, so 124 has none, and neither do letters, digits or Enter.
TEST(NomeDaTecla, NomesDeExibicao) {
  EXPECT_EQ(nome_da_tecla(91), "Win");
  EXPECT_EQ(nome_da_tecla(165), "Alt");
  EXPECT_EQ(nome_da_tecla(17), "Ctrl");
  EXPECT_EQ(nome_da_tecla(161), "Shift");
  EXPECT_EQ(nome_da_tecla(112), "F1");
  EXPECT_EQ(nome_da_tecla(123), "F12");
  for (TeclaVirtual sem : {124u, 135u, 65u, 48u, 13u}) EXPECT_FALSE(nome_da_tecla(sem).has_value()) << sem;
}

// Order and repetition do not matter, and "control" reads as "ctrl". contida_em has a direction:
// it asks whether the first combination lies inside the second.
TEST(ComparacaoDeCombinacoes, ComoConjuntos) {
  EXPECT_TRUE(mesma_combinacao(*ler_combinacao("alt+ctrl"), *ler_combinacao("ctrl+alt")));
  EXPECT_TRUE(mesma_combinacao(*ler_combinacao("control+alt+alt"), *ler_combinacao("ctrl+alt")));
  EXPECT_FALSE(mesma_combinacao(*ler_combinacao("ctrl+alt"), *ler_combinacao("ctrl+alt+shift")));
  EXPECT_TRUE(contida_em(*ler_combinacao("alt"), *ler_combinacao("ctrl+alt")));
  EXPECT_FALSE(contida_em(*ler_combinacao("ctrl+alt+shift"), *ler_combinacao("ctrl+alt")));
}

}  // namespace
}  // namespace vozelo::hotkey
