/*
 * Runs TesteDoMicrofone against Mundo, which plays a script of letters as microphone input and
 * records events, snippets, sleeps and openings. ligar opens the microphone and leaves a thread
 * sending levels and cutting speech into snippets, reopening the recording after each cut.
 * desligar asks that thread to end and aguardar_fim waits for it, so checks on the final state
 * come after both. The flag mundo.ativo and the em_ditado switch settle whether the test or a
 * dictation holds the microphone. The last tests exercise laco_nivel and listar_microfones without
 * the class.
 */
#include <gtest/gtest.h>

#include "audio/comandos.hpp"
#include "audio/teste_microfone.hpp"
#include "apoio/mundo_do_microfone.hpp"
#include "plataforma/teste/captura_teste.hpp"

namespace vozelo::audio {
namespace {

using namespace std::chrono_literals;
using plataforma::teste::CaptadorDeTeste;
using plataforma::teste::DispositivoFalso;
using teste::Evento;
using teste::Mundo;
using teste::repetir;

TEST(TesteDoMicrofone, FalaComPausasViraTrechos) {
  // Each run of ten A is closed by a run of eight S, so the script yields two cuts and two
  // snippets.
  Mundo mundo(repetir('A', 10) + repetir('S', 8) + repetir('A', 10) + repetir('S', 8));
  TesteDoMicrofone teste(mundo.dependencias());
  ASSERT_TRUE(teste.ligar());
  EXPECT_TRUE(mundo.ativo.load());
  mundo.esperar_fim_do_roteiro(teste);
  const auto trechos = mundo.trechos();
  ASSERT_EQ(trechos.size(), 2u);
  for (const auto& t : trechos) {
    EXPECT_FALSE(t.silencio);
    EXPECT_GT(t.segundos, kTrechoMaisCurto);
    EXPECT_LT(t.segundos, 1.0f);
  }
  const auto erros = mundo.eventos("vozelo:teste_erro");
  // The single event is the empty text that clears the page; a second one would mean that the test
  // had failed along the way.
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_EQ(erros[0].dados, base::json::Valor(""));
  EXPECT_EQ(mundo.eventos().front().nome, "vozelo:teste_erro");  // the page's error is cleared first
  for (const auto& n : mundo.eventos("vozelo:nivel")) {
    // Asserted first because the next line dereferences the result.
    ASSERT_TRUE(n.dados.real());
    EXPECT_TRUE(*n.dados.real() >= 0.0 && *n.dados.real() <= 1.0);
  }
  EXPECT_EQ(mundo.captador->abertos().size(), 3u);  // opened, and reopened after each cut
  teste.desligar();
  teste.aguardar_fim();
}

TEST(TesteDoMicrofone, SoSilencioNuncaCorta) {
  Mundo mundo(repetir('S', 40));
  TesteDoMicrofone teste(mundo.dependencias());
  ASSERT_TRUE(teste.ligar());
  mundo.esperar_fim_do_roteiro(teste);
  EXPECT_TRUE(mundo.trechos().empty());
  EXPECT_EQ(mundo.captador->abertos().size(), 1u);
}

TEST(TesteDoMicrofone, FalaContinuaCortaACada1_1s) {
  // With no pause in the script, length alone forces the cuts. Sixty A give two full snippets, and
  // what follows the second cut is not sent.
  Mundo mundo(repetir('A', 60));
  TesteDoMicrofone teste(mundo.dependencias());
  ASSERT_TRUE(teste.ligar());
  mundo.esperar_fim_do_roteiro(teste);
  const auto trechos = mundo.trechos();
  ASSERT_EQ(trechos.size(), 2u);
  for (const auto& t : trechos) {
    // The upper bound leaves 0.1 s for the loop to notice that the limit was reached.
    EXPECT_GE(t.segundos, 1.1f);
    EXPECT_LE(t.segundos, 1.2f);
  }
}

TEST(TesteDoMicrofone, TrechoCurtoOuSilenciosoNaoSobe) {
  // The first script speaks too briefly and the second has a stretch that counts as silent. Both
  // are cut but neither is sent, which is why the openings are counted as well as the snippets.
  for (const std::string& roteiro : std::vector<std::string>{"a" + repetir('S', 10), repetir('P', 10) + repetir('S', 10)}) {
    Mundo mundo(roteiro);
    TesteDoMicrofone teste(mundo.dependencias());
    ASSERT_TRUE(teste.ligar());
    mundo.esperar_fim_do_roteiro(teste);
    EXPECT_TRUE(mundo.trechos().empty()) << roteiro;
    EXPECT_EQ(mundo.captador->abertos().size(), 2u) << roteiro;  // the cut did happen
  }
}

TEST(TesteDoMicrofone, DesligarParaDentroDeUmaVolta) {
  Mundo mundo("SS");
  TesteDoMicrofone teste(mundo.dependencias());
  ASSERT_TRUE(teste.ligar());
  mundo.esperar_fim_do_roteiro(teste);
  // Read before desligar so that a full sleep by the loop afterwards would show up as a moved
  // clock.
  const auto antes = mundo.relogio.mono_ms();
  teste.desligar();
  teste.aguardar_fim();
  EXPECT_EQ(mundo.relogio.mono_ms(), antes);  // no further poll was needed
  EXPECT_FALSE(mundo.captador->aberto());
  EXPECT_FALSE(mundo.ativo.load());
  // The final event has to be a zero level, or the page would keep showing the last one measured.
  EXPECT_EQ(mundo.eventos().back().nome, "vozelo:nivel");
  EXPECT_EQ(mundo.eventos().back().dados, base::json::Valor(0.0));
}

TEST(TesteDoMicrofone, DesligarELigarNaMesmaVoltaDeixaUmaSoThread) {
  Mundo mundo("SS");
  TesteDoMicrofone teste(mundo.dependencias());
  ASSERT_TRUE(teste.ligar());
  mundo.esperar_fim_do_roteiro(teste);
  // There is deliberately no aguardar_fim between these two calls, so ligar itself has to deal
  // with the thread that is still ending.
  teste.desligar();
  ASSERT_TRUE(teste.ligar());  // before the old thread has looked at the flag again
  EXPECT_TRUE(mundo.ativo.load());
  EXPECT_TRUE(mundo.captador->aberto());
  // The old loop stopped its recording before the new one opened the microphone.
  EXPECT_EQ(mundo.captador->abertos().size(), 2u);
  mundo.esperar_fim_do_roteiro(teste);
  // At most one thread was ever asleep at a time, so the old loop and the new one did not run side
  // by side.
  EXPECT_EQ(mundo.maximo_dormindo(), 1);
  teste.desligar();
  teste.aguardar_fim();
  EXPECT_FALSE(mundo.captador->aberto());
}

TEST(TesteDoMicrofone, LigarDuasVezesNaoFazNadaNaSegunda) {
  Mundo mundo;
  TesteDoMicrofone teste(mundo.dependencias());
  ASSERT_TRUE(teste.ligar());
  // The second call reports success without doing the work again: one opening and one clearing
  // event in total.
  ASSERT_TRUE(teste.ligar());
  EXPECT_EQ(mundo.captador->abertos().size(), 1u);
  EXPECT_EQ(mundo.eventos("vozelo:teste_erro").size(), 1u);
}

TEST(TesteDoMicrofone, OcupadoDuranteUmDitado) {
  Mundo mundo;
  mundo.em_ditado = true;
  TesteDoMicrofone teste(mundo.dependencias());
  // A busy microphone is not a failure of the command. The call succeeds and the refusal reaches
  // the page only as an event.
  EXPECT_TRUE(mic_teste(teste, true));
  EXPECT_TRUE(mundo.captador->abertos().empty());
  EXPECT_FALSE(mundo.ativo.load());
  const auto erros = mundo.eventos("vozelo:teste_erro");
  // The busy text is the only event of this kind, so no empty clearing event was sent before it.
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_EQ(erros[0].dados, base::json::Valor(std::string(kTextoOcupado)));
}

// A dictation that starts while the test opens the microphone (while the name is read, or while the stream
// opens) finds the test's flag up, so it waits for the release; the test gives the microphone up and has no
// thread left that could cut the dictation's speech into a snippet.
TEST(TesteDoMicrofone, DitadoQueComecaEnquantoOTesteAbreFicaComOMicrofone) {
  for (const bool no_fluxo : {false, true}) {
    SCOPED_TRACE(no_fluxo ? "ao abrir o fluxo" : "ao ler o nome do microfone");
    Mundo mundo;
    bool viu_o_teste = false;
    const auto comecar_ditado = [&] {  // what a starting dictation does before it opens the microphone
      mundo.em_ditado = true;
      // exchange reads and lowers the flag in one step, so viu_o_teste records whether the test
      // had already raised it when the dictation arrived.
      viu_o_teste = mundo.ativo.exchange(false);
    };
    // Kept in a variable because one variant replaces the name callback before the dependencies
    // are moved into the test.
    auto dependencias = mundo.dependencias();
    if (no_fluxo)
      mundo.captador->estado().ao_abrir = comecar_ditado;  // no other thread yet: no lock needed
    else
      dependencias.microfone = [&] {
        comecar_ditado();
        return std::string("Mic");
      };
    TesteDoMicrofone teste(std::move(dependencias));
    EXPECT_TRUE(teste.ligar());
    EXPECT_TRUE(viu_o_teste);
    // A wait of zero passes only if the microphone was already released by the time ligar
    // returned.
    EXPECT_TRUE(teste.aguardar_soltura(0ms));
    EXPECT_FALSE(mundo.ativo.load());
    EXPECT_FALSE(mundo.captador->aberto());
    const auto erros = mundo.eventos("vozelo:teste_erro");
    ASSERT_FALSE(erros.empty());
    // Looks at the last event because an empty clearing one may come before it.
    EXPECT_EQ(erros.back().dados, base::json::Valor(std::string(kTextoOcupado)));

    // Without this, opening the dictation's recording below would run the hook a second time.
    mundo.captador->estado().ao_abrir = nullptr;
    ASSERT_TRUE(iniciar_gravacao(mundo.canal, "Mic"));  // the dictation's own recording
    teste.aguardar_fim();
    // Once the test's thread is certainly over, the recording must still be open: the test's
    // shutdown may not close a recording that belongs to the dictation.
    EXPECT_TRUE(mundo.captador->aberto());
    EXPECT_TRUE(mundo.trechos().empty());
    (void)parar_gravacao(mundo.canal);
  }
}

TEST(TesteDoMicrofone, MicrofoneQueNaoAbre) {
  Mundo mundo;
  mundo.captador->estado().dispositivos[0].falha_ao_abrir = "ocupado pelo sistema";
  TesteDoMicrofone teste(mundo.dependencias());
  const auto r = mic_teste(teste, true);
  ASSERT_FALSE(r);
  // The caller gets the device's own reason, while the page's event below wraps the same reason in
  // a sentence. Index 0 also shows that no clearing event went out before the failure.
  EXPECT_EQ(r.error(), "ocupado pelo sistema");
  EXPECT_EQ(mundo.eventos("vozelo:teste_erro").at(0).dados,
            base::json::Valor("não consegui abrir o microfone: ocupado pelo sistema"));
  EXPECT_FALSE(mundo.ativo.load());
}

TEST(TesteDoMicrofone, DesligarSemTesteAindaMandaNivelZero) {
  Mundo mundo;
  TesteDoMicrofone teste(mundo.dependencias());
  // Switching off with nothing running is accepted and returns a null value, and the page's meter
  // is still reset.
  EXPECT_EQ(mic_teste(teste, false), base::json::Valor());
  ASSERT_EQ(mundo.eventos().size(), 1u);
  EXPECT_EQ(mundo.eventos()[0].nome, "vozelo:nivel");
  EXPECT_EQ(mundo.eventos()[0].dados, base::json::Valor(0.0));
}

TEST(TesteDoMicrofone, GravacaoQueParouNoCorte) {
  Mundo mundo(repetir('A', 4) + "X" + repetir('S', 8));
  TesteDoMicrofone teste(mundo.dependencias());
  ASSERT_TRUE(teste.ligar());
  // The first of the two events is the empty one sent by ligar, so waiting for two means waiting
  // for the failure itself.
  mundo.esperar_eventos("vozelo:teste_erro", 2);  // the thread ends on its own
  teste.aguardar_fim();
  EXPECT_FALSE(mundo.ativo.load());
  EXPECT_EQ(mundo.eventos("vozelo:teste_erro").back().dados,
            base::json::Valor("o microfone parou: nao estava gravando"));
}

TEST(TesteDoMicrofone, ReabrirFalhaTresVezes) {
  Mundo mundo(repetir('A', 10) + "F" + repetir('S', 8));
  TesteDoMicrofone teste(mundo.dependencias());
  ASSERT_TRUE(teste.ligar());
  // Capture starts before the failure is awaited and is read only after aguardar_fim, so the
  // thread's message is complete when compared.
  testing::internal::CaptureStderr();
  mundo.esperar_eventos("vozelo:teste_erro", 2);
  teste.aguardar_fim();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[mic_teste] nao consegui reabrir o microfone\n");
  EXPECT_FALSE(mundo.ativo.load());
  EXPECT_FALSE(mundo.captador->aberto());
  EXPECT_EQ(mundo.eventos("vozelo:teste_erro").back().dados, base::json::Valor(std::string(kTextoFechouNoMeio)));
  const auto sonos = mundo.sonos();
  // Counting only the sleeps of the retry length leaves out the ordinary polling ones, so three
  // means three attempts.
  EXPECT_EQ(std::count(sonos.begin(), sonos.end(), kEsperaEntreTentativas), 3);
  // Ten A are enough for a snippet in FalaComPausasViraTrechos, but here the cut audio is
  // discarded because the microphone could not be reopened.
  EXPECT_TRUE(mundo.trechos().empty());
}

TEST(LacoNivel, NivelNaHoraACada45msEZeroNoFim) {
  Mundo mundo;
  mundo.em_ditado = true;
  int voltas = 0;
  std::vector<base::json::Valor> niveis;
  ASSERT_TRUE(iniciar_gravacao(mundo.canal, ""));
  // Samples go in before the loop starts, so the first level it sends is already above zero.
  mundo.captador->alimentar(std::vector<float>(480, 0.2f));
  laco_nivel(
      mundo.canal, mundo.em_ditado,
      [&](std::string_view n, const base::json::Valor& v) {
        EXPECT_EQ(n, "vozelo:nivel");
        niveis.push_back(v);
      },
      [&](std::chrono::milliseconds d, std::stop_token) {
        EXPECT_EQ(d, kPeriodoDoNivel);
        // This callback is what ends the loop. Three rounds send three levels, the third wait
        // lowers em_ditado, and the closing zero makes the fourth value.
        if (++voltas == 3) mundo.em_ditado = false;
      });
  ASSERT_EQ(niveis.size(), 4u);
  EXPECT_GT(*niveis[0].real(), 0.0);  // at once, before the first wait
  EXPECT_EQ(niveis.back(), base::json::Valor(0.0));
}

TEST(ListarMicrofones, ListaJson) {
  Mundo mundo;
  EXPECT_EQ(listar_microfones(*mundo.captador), base::json::Valor(base::json::Lista{base::json::Valor("Mic")}));
}

}  // namespace
}  // namespace vozelo::audio
