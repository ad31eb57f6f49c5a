#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "hotkey/laco_eventos.hpp"
#include "apoio/relogio_manual.hpp"

namespace vozelo::hotkey {
namespace {

using teste::RelogioManual;
using std::chrono::milliseconds;

// The channel played as a script on a manual clock: each message is delivered at its own instant (at once
// when the clock is already past it, as when it waited in the queue), a wait that nothing interrupts jumps
// the clock to its end, and the input closes at `fim`.
class EntradaRoteirizada final : public EntradaDoLaco {
 public:
  EntradaRoteirizada(RelogioManual& relogio, std::deque<EventoHotkey> roteiro, Instante fim)
      : relogio_(relogio), roteiro_(std::move(roteiro)), fim_(fim) {}
  Instante agora() override { return relogio_.monotono(); }
  Recebido receber(std::optional<Instante> prazo) override {
    if (!roteiro_.empty() && (!prazo || roteiro_.front().instante <= *prazo)) {
      relogio_.ir_para(roteiro_.front().instante);
      EventoHotkey e = std::move(roteiro_.front());
      roteiro_.pop_front();
      return e;
    }
    if (!prazo || *prazo >= fim_) {
      relogio_.ir_para(fim_);
      return Fechou{};
    }
    relogio_.ir_para(*prazo);
    return Esgotou{};
  }

 private:
  RelogioManual& relogio_;
  std::deque<EventoHotkey> roteiro_;
  Instante fim_;
};

// Records each dictation call with the clock's time in ms, and the `travado` flag as the call saw it.
class AcoesGravadas final : public AcoesDoDitado {
 public:
  AcoesGravadas(RelogioManual& relogio, std::atomic<bool>& travado) : relogio_(relogio), travado_(travado) {}
  void iniciar_ditado() override {
    anotar("iniciar");
    relogio_.avancar(atraso_ao_iniciar);
  }
  void soltar_ditado() override { anotar(travado_ ? "soltar travado" : "soltar"); }
  void trocar_modo_por_atalho() override { anotar("trocar"); }
  void emitir_estado_travado() override { anotar("gravando travado"); }

  std::vector<std::string> chamadas;
  milliseconds atraso_ao_iniciar{0};

 private:
  void anotar(const std::string& o) {
    const auto ms = std::chrono::duration_cast<milliseconds>(relogio_.monotono().time_since_epoch()).count();
    chamadas.push_back(o + " @" + std::to_string(ms));
  }
  RelogioManual& relogio_;
  std::atomic<bool>& travado_;
};

Instante em(long long ms) { return RelogioManual::em(ms); }
EventoHotkey apertou(long long ms) { return EventoHotkey::apertou(em(ms)); }
EventoHotkey soltou(long long ms) { return EventoHotkey::soltou(em(ms)); }

struct Laco : ::testing::Test {
  RelogioManual relogio{0, 0};
  std::atomic<bool> travado{false};
  AcoesGravadas acoes{relogio, travado};
  std::vector<std::string> linhas, eventos;

  std::vector<std::string> rodar(std::deque<EventoHotkey> roteiro, long long fim_ms = 10'000) {
    EntradaRoteirizada entrada(relogio, std::move(roteiro), em(fim_ms));
    laco_eventos_hotkey(entrada, DependenciasDoLaco{
                                     acoes, travado,
                                     [&](std::string_view ev, const base::json::Valor& d) {
                                       eventos.push_back(std::string(ev) + " " + base::json::compacto(d));
                                     },
                                     [&](std::string_view l) { linhas.emplace_back(l); }});
    return acoes.chamadas;
  }
};

TEST_F(Laco, SegurarUmSegundoGravaDoApertoAteASoltura) {
  EXPECT_EQ(rodar({apertou(0), soltou(1000)}), (std::vector<std::string>{"iniciar @0", "soltar @1000"}));
  EXPECT_FALSE(travado);
}

TEST_F(Laco, LimiteEntreToqueESegurar) {
  // 349 ms is still a tap: the recording goes on until the second-press window closes.
  EXPECT_EQ(rodar({apertou(0), soltou(349)}), (std::vector<std::string>{"iniciar @0", "soltar @799"}));
  acoes.chamadas.clear();
  relogio.ir_para(em(20'000));
  EXPECT_EQ(rodar({apertou(20'000), soltou(20'350)}, 30'000),
            (std::vector<std::string>{"iniciar @20000", "soltar @20350"}));
}

TEST_F(Laco, ToqueCurtoParaEntre450E475msDepoisDaSoltura) {
  const auto chamadas = rodar({apertou(0), soltou(100)});
  ASSERT_EQ(chamadas.size(), 2u);
  EXPECT_EQ(chamadas[0], "iniciar @0");
  const long long parou = std::stoll(chamadas[1].substr(chamadas[1].find('@') + 1));
  EXPECT_GE(parou - 100, 450);
  EXPECT_LE(parou - 100, 475);
}

TEST_F(Laco, ToqueDuploTravaMaosLivresEOProximoApertoPara) {
  EXPECT_EQ(rodar({apertou(0), soltou(200), apertou(500), soltou(600), apertou(3000), soltou(3100)}),
            (std::vector<std::string>{"iniciar @0", "gravando travado @500", "gravando travado @600",
                                      "soltar travado @3000"}));
  EXPECT_FALSE(travado);
}

TEST_F(Laco, FicaTravadoEntreAsMensagens) {
  rodar({apertou(0), soltou(200), apertou(500)}, 1000);
  EXPECT_TRUE(travado);
}

TEST_F(Laco, SegundoApertoDepoisDaJanelaComecaOutroDitado) {
  EXPECT_EQ(rodar({apertou(0), soltou(100), apertou(560), soltou(1500)}),
            (std::vector<std::string>{"iniciar @0", "soltar @550", "iniciar @560", "soltar @1500"}));
}

// A start that blocks (the microphone takes 400 ms to open) leaves the following messages queued; they are
// handled in order with the times their keys moved.
TEST_F(Laco, MensagensNaFilaSaoTratadasEmOrdemComSeusInstantes) {
  acoes.atraso_ao_iniciar = milliseconds(400);
  EXPECT_EQ(rodar({apertou(0), soltou(100)}), (std::vector<std::string>{"iniciar @0", "soltar @550"}));
  acoes.chamadas.clear();
  relogio.ir_para(em(20'000));
  EXPECT_EQ(rodar({apertou(20'000), soltou(20'100), apertou(20'300), soltou(20'380), apertou(21'000)}, 30'000),
            (std::vector<std::string>{"iniciar @20000", "gravando travado @20400", "gravando travado @20400",
                                      "soltar travado @21000"}));
  acoes.chamadas.clear();
  relogio.ir_para(em(40'000));
  acoes.atraso_ao_iniciar = milliseconds(1000);
  // The queued second press came after the window: the tap's recording ends, then a new one starts, and
  // that one was itself a tap.
  EXPECT_EQ(rodar({apertou(40'000), soltou(40'100), apertou(40'600), soltou(40'700)}, 50'000),
            (std::vector<std::string>{"iniciar @40000", "soltar @41000", "iniciar @41000", "soltar @42025"}));
}

TEST_F(Laco, TeclasSaoRegistradasEEnviadasAntesDoDitado) {
  rodar({EventoHotkey::tecla("Win", true, em(0)), EventoHotkey::tecla("Alt", true, em(10)), apertou(10),
         EventoHotkey::tecla("Alt", false, em(900)), soltou(900)});
  EXPECT_EQ(linhas, (std::vector<std::string>{"[hotkey] tecla Win desceu", "[hotkey] tecla Alt desceu",
                                              "[hotkey] tecla Alt subiu"}));
  EXPECT_EQ(eventos, (std::vector<std::string>{R"(vozelo:tecla {"nome":"Win","baixa":true})",
                                               R"(vozelo:tecla {"nome":"Alt","baixa":true})",
                                               R"(vozelo:tecla {"nome":"Alt","baixa":false})"}));
  EXPECT_EQ(acoes.chamadas, (std::vector<std::string>{"iniciar @10", "soltar @900"}));
}

TEST_F(Laco, TrocarModoEmQualquerFaseNaoMudaAFase) {
  EXPECT_EQ(rodar({EventoHotkey::trocar_modo(em(0)), apertou(100), EventoHotkey::trocar_modo(em(200)),
                   soltou(1000)}),
            (std::vector<std::string>{"trocar @0", "iniciar @100", "trocar @200", "soltar @1000"}));
}

TEST_F(Laco, MensagemNaJanelaDoToqueReiniciaAEspera) {
  // A Tecla inside the window is handled first and the 25 ms wait starts again from it.
  EXPECT_EQ(rodar({apertou(0), soltou(100), EventoHotkey::tecla("Win", false, em(540))}),
            (std::vector<std::string>{"iniciar @0", "soltar @565"}));
}

// The real thread on the real channel: messages in, dictation calls out, and it ends when the channel closes.
TEST(LacoNoCanal, ThreadTrataOCanalETerminaQuandoEleFecha) {
  RelogioManual relogio{0, 0};
  std::atomic<bool> travado{false};
  AcoesGravadas acoes{relogio, travado};
  auto canal = std::make_shared<CanalHotkey>();
  const Instante t0 = std::chrono::steady_clock::now();
  canal->enviar(EventoHotkey::apertou(t0));
  canal->enviar(EventoHotkey::soltou(t0 + milliseconds(1000)));
  canal->fechar();
  {
    auto thread = iniciar_laco_eventos_hotkey(canal, DependenciasDoLaco{acoes, travado, {}, [](std::string_view) {}});
  }
  EXPECT_EQ(acoes.chamadas, (std::vector<std::string>{"iniciar @0", "soltar @0"}));
}

TEST(LacoNoCanal, EntradaDistingueEsperaEsgotadaDeCanalFechado) {
  auto canal = std::make_shared<CanalHotkey>();
  EntradaDoCanal entrada(canal);
  EXPECT_TRUE(std::holds_alternative<EntradaDoLaco::Esgotou>(entrada.receber(entrada.agora())));
  canal->enviar(EventoHotkey::soltou({}));
  EXPECT_TRUE(std::holds_alternative<EventoHotkey>(entrada.receber(std::nullopt)));
  canal->fechar();
  EXPECT_TRUE(std::holds_alternative<EntradaDoLaco::Fechou>(entrada.receber(entrada.agora() + std::chrono::hours(1))));
  EXPECT_TRUE(std::holds_alternative<EntradaDoLaco::Fechou>(entrada.receber(std::nullopt)));
}

}  // namespace
}  // namespace vozelo::hotkey
