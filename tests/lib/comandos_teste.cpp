// The shell's own commands and the applying of new settings.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "apoio/mundo_do_app.hpp"
#include "base/utf8.hpp"
#include "lib/aplicar_config.hpp"
#include "lib/comandos.hpp"
#include "lib/resguardo.hpp"
#include "lib/sons.hpp"
#include "plataforma/teste/tocador_falso.hpp"

namespace vozelo::lib {
namespace {

using namespace std::chrono_literals;

// Binary mode keeps line breaks as they are on disk, so comparisons are byte for byte. A file that
// cannot be opened reads as an empty text, which then fails the comparison.
std::string ler(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(FrontMontouTeste, SoAPrimeiraChamadaAnotaComOsMilissegundosDesdeOInicio) {
  teste::MundoDoApp m;
  m.processo.inicio_do_processo.marcar(m.relogio.monotono());
  m.relogio.avancar(1234ms);
  testing::internal::CaptureStderr();
  front_montou(m.app);
  // The second call, at 1244 ms, must leave no line. The captured text is compared whole, so an
  // extra line would show.
  m.relogio.avancar(10ms);
  front_montou(m.app);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[tela] o front montou em 1234 ms\n");
  EXPECT_TRUE(m.processo.front_montado.load());
}

// Without a marked start there is nothing to subtract from, and the answer is zero, not the
// clock's own reading.
TEST(FrontMontouTeste, SemInicioMarcadoSaoZeroMs) {
  teste::MundoDoApp m;
  testing::internal::CaptureStderr();
  front_montou(m.app);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[tela] o front montou em 0 ms\n");
}

TEST(AnotaNoDiarioTeste, GuardaQuatrocentosCaracteresEEscapaControles) {
  std::string longo;
  // Letters of one and two bytes alternate, so 400 characters take 600 bytes. A limit counted in
  // bytes would cut the text earlier and fail.
  for (int i = 0; i < 500; ++i) longo += i % 2 ? "é" : "a";
  testing::internal::CaptureStderr();
  anota_no_diario(longo);
  anota_no_diario("linha 1\nlinha 2");
  const std::string saida = testing::internal::GetCapturedStderr();
  const std::string esperado = "[tela] " + std::string(base::cortar_em_pontos(longo, 400)) + "\n" +
                               "[tela] linha 1\\nlinha 2\n";
  EXPECT_EQ(saida, esperado);
  EXPECT_EQ(base::contar_pontos(base::cortar_em_pontos(longo, 400)), 400u);
}

TEST(TocarSomTeste, SoComOSomLigadoEUmNomeConhecido) {
  auto tocador = std::make_shared<plataforma::teste::TocadorFalso>();
  // The player is installed for the whole process, not for one app. It is taken out at the end so
  // that later tests do not play into this one's recorder.
  instalar_tocador(tocador);
  const struct {
    bool ligado;
    const char* nome;
    std::size_t tocados;
  } casos[] = {{true, "abrir", 1}, {true, "sino", 0}, {false, "abrir", 0}, {true, "abertura", 1}, {true, "Abrir", 0}};
  // The recorder is shared by the cases, so the expected count adds up: 1, 1, 1, 2, 2. "Abrir"
  // plays nothing because names are case-sensitive.
  std::size_t total = 0;
  for (const auto& c : casos) {
    teste::MundoDoApp m;
    Config cfg;
    cfg.som_ligado = c.ligado;
    tocar_som(m.com_estado(cfg), c.nome);
    total += c.tocados;
    EXPECT_EQ(tocador->tocados().size(), total) << c.nome << " " << c.ligado;
  }
  EXPECT_EQ(tocador->tocados().back(), bytes_do_som("abertura").size());
  instalar_tocador(nullptr);
}

TEST(AplicarConfigTeste, GravaArquivoEResguardoInstalaEMarcaApresentacao) {
  teste::MundoDoApp m;
  AppState& estado = m.com_estado();
  Config nova = estado.config.copia();
  nova.tema = "claro";
  nova.onboarding_visto = true;
  m.processo.apresentacao_pendente = true;
  ASSERT_TRUE(salvar_config(m.app, estado, nova).has_value());
  EXPECT_EQ(ler_config(estado), nova);
  EXPECT_EQ(ler(m.pasta / "config.json"), texto_do_arquivo_de_config(nova));
  EXPECT_EQ(ler(pasta_de_resguardo(m.pasta) / "config.json"), texto_do_arquivo_de_config(nova));
  EXPECT_FALSE(m.processo.apresentacao_pendente.load());

  // The pending flag is the opposite of onboarding_visto and follows it both ways.
  nova.onboarding_visto = false;
  ASSERT_TRUE(aplicar_config(m.app, estado, nova).has_value());
  EXPECT_TRUE(m.processo.apresentacao_pendente.load());
}

TEST(AplicarConfigTeste, EscritaQueFalhaNaoMudaNada) {
  teste::PastaTemporaria raiz;
  raiz.escrever(raiz / "arquivo", "x");
  teste::MundoDoApp m;
  m.processo.apresentacao_pendente = true;
  // The data folder would lie below a regular file, so it cannot be created, whatever the
  // permissions.
  AppState estado(raiz / "arquivo" / "dados");
  Config antes;
  estado.config.trocar(antes);
  Config nova;
  nova.tema = "claro";
  nova.onboarding_visto = true;
  const auto r = aplicar_config(m.app, estado, nova);
  ASSERT_FALSE(r.has_value());
  EXPECT_FALSE(r.error().empty());
  // The write has to come before the change in memory. In the other order a failed write would
  // leave the app running on settings that the disk does not have, and the presentation marked as
  // seen.
  EXPECT_EQ(estado.config.copia(), antes);
  EXPECT_TRUE(m.processo.apresentacao_pendente.load());
}

}  // namespace
}  // namespace vozelo::lib
