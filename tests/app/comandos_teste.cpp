// The shell's own commands and the applying of new settings.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "apoio/arquivos.hpp"
#include "apoio/mundo_do_app.hpp"
#include "base/utf8.hpp"
#include "hotkey/manipulador.hpp"
#include "nucleo/aplicar_config.hpp"
#include "app/comandos.hpp"
#include "lib/resguardo.hpp"
#include "lib/sons.hpp"
#include "plataforma/teste/tocador_falso.hpp"

namespace vozelo::app {
using namespace lib;
namespace {

using namespace std::chrono_literals;

using vozelo::teste::ler;

// The start is marked before the clock moves, so the first call writes 1234 ms. The second comes
// 10 ms later and must write nothing: the comparison is with the whole captured text, where
// another line would show.
TEST(FrontMontouTeste, SoAPrimeiraChamadaAnotaComOsMilissegundosDesdeOInicio) {
  teste::MundoDoApp m;
  m.processo.inicio_do_processo.marcar(m.relogio.monotono());
  m.relogio.avancar(1234ms);
  testing::internal::CaptureStderr();
  front_montou(m.app);
  m.relogio.avancar(10ms);
  front_montou(m.app);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[tela] o front montou em 1234 ms\n");
  EXPECT_TRUE(m.processo.front_montado.load());
}

// With no start marked there is nothing to subtract, so the line is still written, with 0, and the
// call does not fail.
TEST(FrontMontouTeste, SemInicioMarcadoSaoZeroMs) {
  teste::MundoDoApp m;
  testing::internal::CaptureStderr();
  front_montou(m.app);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[tela] o front montou em 0 ms\n");
}

TEST(AnotaNoDiarioTeste, GuardaQuatrocentosCaracteresEEscapaControles) {
  std::string longo;
  // One-byte and two-byte characters alternate: 500 characters in 750 bytes. A limit of 400
  // counted in bytes would stop after about 266 characters, so only a count of characters matches.
  for (int i = 0; i < 500; ++i) longo += i % 2 ? "é" : "a";
  testing::internal::CaptureStderr();
  anota_no_diario(longo);
  anota_no_diario("linha 1\nlinha 2");
  const std::string saida = testing::internal::GetCapturedStderr();
  // The newline inside the second text comes out as a backslash and an n, which keeps each call on
  // one line of the log.
  const std::string esperado = "[tela] " + std::string(base::cortar_em_pontos(longo, 400)) + "\n" +
                               "[tela] linha 1\\nlinha 2\n";
  EXPECT_EQ(saida, esperado);
  // The expected text was built with the same cut, so its length is checked on its own here.
  EXPECT_EQ(base::contar_pontos(base::cortar_em_pontos(longo, 400)), 400u);
}

TEST(TocarSomTeste, SoComOSomLigadoEUmNomeConhecido) {
  auto tocador = std::make_shared<plataforma::teste::TocadorFalso>();
  const struct {
    bool ligado;
    const char* nome;
    // What this case adds, not the running total. The player is shared by the five cases, so 1, 0,
    // 0, 1, 0 gives totals of 1, 1, 1, 2, 2.
    std::size_t tocados;
  } casos[] = {{true, "abrir", 1}, {true, "sino", 0}, {false, "abrir", 0}, {true, "abertura", 1}, {true, "Abrir", 0}};
  std::size_t total = 0;
  for (const auto& c : casos) {
    teste::MundoDoApp m;
    m.app.plataforma.tocador = tocador;
    Config cfg;
    cfg.som_ligado = c.ligado;
    tocar_som(m.app, m.com_estado(cfg), c.nome);
    total += c.tocados;
    EXPECT_EQ(tocador->tocados().size(), total) << c.nome << " " << c.ligado;
  }
  // The count alone would accept the wrong sound; the size ties the last one played to "abertura".
  // The row after it, "Abrir", adds nothing because names are matched with their case.
  EXPECT_EQ(tocador->tocados().back(), bytes_do_som("abertura").size());
}

TEST(AplicarConfigTeste, GravaArquivoEResguardoInstalaEMarcaApresentacao) {
  teste::MundoDoApp m;
  nucleo::AppState& estado = m.com_estado();
  Config nova = estado.config.copia();
  nova.tema = "claro";
  nova.onboarding_visto = true;
  // Set beforehand so that the save has something to clear, as the new settings say the
  // presentation was seen.
  m.processo.apresentacao_pendente = true;
  ASSERT_TRUE(salvar_config(m.app, estado, nova).has_value());
  EXPECT_EQ(ler_config(estado), nova);
  EXPECT_EQ(ler(m.pasta / "config.json"), texto_do_arquivo_de_config(nova));
  EXPECT_EQ(ler(pasta_de_resguardo(m.pasta) / "config.json"), texto_do_arquivo_de_config(nova));
  EXPECT_FALSE(m.processo.apresentacao_pendente.load());

  // The flag follows the setting both ways: false here makes the presentation pending again.
  nova.onboarding_visto = false;
  ASSERT_TRUE(aplicar_config(m.app, estado, nova).has_value());
  EXPECT_TRUE(m.processo.apresentacao_pendente.load());
}

TEST(AplicarConfigTeste, EscritaQueFalhaNaoMudaNada) {
  teste::PastaTemporaria raiz;
  // A regular file stands where a folder is needed, so "arquivo/dados" cannot be created and the
  // write fails.
  raiz.escrever(raiz / "arquivo", "x");
  teste::MundoDoApp m;
  // Pending, while the new settings say seen: if the flag were updated in spite of the failed
  // write, it would read false at the end.
  m.processo.apresentacao_pendente = true;
  nucleo::AppState estado(raiz / "arquivo" / "dados");
  Config antes;
  estado.config.trocar(antes);
  Config nova;
  nova.tema = "claro";
  nova.onboarding_visto = true;
  const auto r = aplicar_config(m.app, estado, nova);
  ASSERT_FALSE(r.has_value());
  EXPECT_FALSE(r.error().empty());
  EXPECT_EQ(estado.config.copia(), antes);
  EXPECT_TRUE(m.processo.apresentacao_pendente.load());
}

TEST(AplicarConfigTeste, RegistraOAtalhoDeTrocarModo) {
  teste::MundoDoApp m;
  hotkey::ManipuladorDeTeclas manipulador{m.relogio};
  m.app.manipulador_de_teclas = &manipulador;
  // The dictation combination must be in place first, since the mode one is judged against it:
  // "ctrl" is refused below only because "ctrl+alt" holds it.
  ASSERT_TRUE(manipulador.definir_atalho("ctrl+alt"));
  nucleo::AppState& estado = m.com_estado();
  struct Caso {
    std::string atalho_modo;
    std::optional<std::string> em_vigor;  // the combination the handler holds afterwards
  };
  // The order matters, as each case starts from what the one before left in the handler. That is
  // how "alt+shift" is still in force after the last two texts are refused.
  const Caso casos[] = {
      {"ctrl+shift", "ctrl+shift"},
      {"", std::nullopt},           // blank removes it
      {"alt+shift", "alt+shift"},
      {"ctrl", "alt+shift"},        // contained in the dictation one: refused, the previous one stays
      {"não é atalho", "alt+shift"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.atalho_modo);
    Config nova = estado.config.copia();
    nova.atalho_modo = c.atalho_modo;
    ASSERT_TRUE(aplicar_config(m.app, estado, nova).has_value());
    EXPECT_EQ(ler_config(estado).atalho_modo, c.atalho_modo);  // stored as given either way
    const auto modo = manipulador.copia_do_estado().combinacao_modo;
    ASSERT_EQ(modo.has_value(), c.em_vigor.has_value());
    if (modo) {
      EXPECT_TRUE(hotkey::mesma_combinacao(*modo, *hotkey::ler_combinacao(*c.em_vigor)));
    }
    // No case, accepted or refused, may disturb the dictation combination.
    EXPECT_TRUE(hotkey::mesma_combinacao(manipulador.copia_do_estado().combinacao, *hotkey::ler_combinacao("ctrl+alt")));
  }
  // The refused text reaches the disk as well, with its accents written directly and not as
  // escapes.
  const auto gravado = ler(m.pasta / "config.json");
  EXPECT_NE(gravado.find(R"("atalho_modo": "não é atalho")"), std::string::npos) << gravado;
}

}  // namespace
}  // namespace vozelo::app
