#include <gtest/gtest.h>

#include "apoio/pasta_temporaria.hpp"
#include "lib/resguardo.hpp"

namespace vozelo::lib {
namespace {

namespace fs = std::filesystem;

class Resguardo : public ::testing::Test {
 protected:
  teste::PastaTemporaria raiz;
  fs::path dados = raiz / "app.vozelo.desktop";
  fs::path copia = raiz / "Vozelo";
  void SetUp() override { fs::create_directories(dados); }
  void encher_resguardo() {
    for (const auto nome : arquivos_resguardados) raiz.escrever(copia / std::string(nome), "{\"de\":\"resguardo\"}");
    raiz.escrever(copia / "automatico.json", "{}");
  }
};

TEST_F(Resguardo, PastaSoComSessaoEDiarioContaComoVaziaERestauraOsNove) {
  encher_resguardo();
  raiz.escrever(dados / "sessao.bin", "x");
  raiz.escrever(dados / "vozelo.log", "x");
  EXPECT_EQ(restaurar_resguardo(dados), 9);
  for (const auto nome : arquivos_resguardados) EXPECT_EQ(raiz.ler(dados / std::string(nome)), "{\"de\":\"resguardo\"}");
  EXPECT_FALSE(fs::exists(dados / "automatico.json"));  // outside the nine, never restored
}

TEST_F(Resguardo, UmSoDosNoveImpedeARestauracao) {
  encher_resguardo();
  raiz.escrever(dados / "config.json", "{}");
  EXPECT_EQ(restaurar_resguardo(dados), 0);
  EXPECT_FALSE(fs::exists(dados / "estilos.json"));
}

TEST_F(Resguardo, SemPastaDeResguardoNadaRestauraEDepoisCriaEEnche) {
  raiz.escrever(dados / "config.json", "{\"tema\":\"claro\"}");
  fs::remove(dados / "config.json");
  EXPECT_EQ(restaurar_resguardo(dados), 0);
  EXPECT_FALSE(fs::exists(copia));
  raiz.escrever(dados / "config.json", "{\"tema\":\"claro\"}");
  raiz.escrever(dados / "rascunho.md", "# nota");
  EXPECT_EQ(resguardar_tudo(dados), 2);
  EXPECT_EQ(raiz.ler(copia / "config.json"), "{\"tema\":\"claro\"}");
  EXPECT_EQ(raiz.ler(copia / "rascunho.md"), "# nota");
}

TEST_F(Resguardo, ResguardoSemNenhumDosNoveRestauraZero) {
  fs::create_directories(copia);
  raiz.escrever(copia / "automatico.json", "{}");
  EXPECT_EQ(restaurar_resguardo(dados), 0);
}

TEST_F(Resguardo, JsonDanificadoNaoSobrescreveACopiaBoaEFicaDeLado) {
  encher_resguardo();
  raiz.escrever(dados / "estilos.json", "{\"quebrado\": ");
  raiz.escrever(dados / "config.json", "\xEF\xBB\xBF{\"tema\":\"claro\"}");
  raiz.escrever(dados / "rascunho.md", "{ nao e json e tudo bem");
  EXPECT_EQ(resguardar_tudo(dados), 2);
  EXPECT_EQ(raiz.ler(copia / "estilos.json"), "{\"de\":\"resguardo\"}");
  EXPECT_EQ(raiz.ler(copia / "config.json"), "\xEF\xBB\xBF{\"tema\":\"claro\"}");
  EXPECT_FALSE(fs::exists(dados / "estilos.json"));
  int aparte = 0;
  for (const auto& e : fs::directory_iterator(dados))
    if (e.path().filename().string().starts_with("estilos.json.danificado-")) {
      ++aparte;
      EXPECT_EQ(raiz.ler(e.path()), "{\"quebrado\": ");
    }
  EXPECT_EQ(aparte, 1);
}

TEST_F(Resguardo, CopiaDepoisDeCadaEscritaIgnoraFalhas) {
  raiz.escrever(dados / "automatico.json", "{\"a\":1}");
  copiar_para_resguardo(dados, "automatico.json");
  EXPECT_EQ(raiz.ler(copia / "automatico.json"), "{\"a\":1}");
  copiar_para_resguardo(dados, "nao-existe.json");  // silently nothing
  EXPECT_FALSE(fs::exists(copia / "nao-existe.json"));
  EXPECT_TRUE(pasta_de_resguardo("sem-pai").empty());
}

}  // namespace
}  // namespace vozelo::lib
