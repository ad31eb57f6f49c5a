#include <gtest/gtest.h>

#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "base/json.hpp"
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
  EXPECT_EQ(resguardar_tudo(dados, {}), 2);
  EXPECT_EQ(raiz.ler(copia / "config.json"), "{\"tema\":\"claro\"}");
  EXPECT_EQ(raiz.ler(copia / "rascunho.md"), "# nota");
}

TEST_F(Resguardo, ResguardoSemNenhumDosNoveRestauraZero) {
  fs::create_directories(copia);
  raiz.escrever(copia / "automatico.json", "{}");
  EXPECT_EQ(restaurar_resguardo(dados), 0);
}

TEST_F(Resguardo, ArquivoQueNaoLeNaoSobrescreveACopiaBoaFicaDeLadoEACopiaVoltaAoLugar) {
  encher_resguardo();
  raiz.escrever(copia / "atalhos.json", "{ a copia tambem nao le");
  raiz.escrever(dados / "estilos.json", "{\"quebrado\": ");
  raiz.escrever(dados / "atalhos.json", "{\"quebrado\": ");
  raiz.escrever(dados / "config.json", "\xEF\xBB\xBF{\"tema\":\"claro\"}");
  raiz.escrever(dados / "rascunho.md", "{ nao e json e tudo bem");
  const auto json_le = [](std::string_view nome) {
    return LeituraDeArquivo{nome, [nome](const fs::path& pasta) {
                              auto texto = base::ler_arquivo(pasta / nome);
                              return texto && base::json::ler(base::sem_bom(*texto)).has_value();
                            }};
  };
  const std::vector<LeituraDeArquivo> leituras = {json_le("config.json"), json_le("estilos.json"),
                                                  json_le("atalhos.json")};
  EXPECT_EQ(resguardar_tudo(dados, leituras), 2);
  EXPECT_EQ(raiz.ler(copia / "estilos.json"), "{\"de\":\"resguardo\"}");
  EXPECT_EQ(raiz.ler(dados / "estilos.json"), "{\"de\":\"resguardo\"}");
  EXPECT_EQ(raiz.ler(copia / "config.json"), "\xEF\xBB\xBF{\"tema\":\"claro\"}");
  EXPECT_EQ(raiz.ler(copia / "rascunho.md"), "{ nao e json e tudo bem");
  // A backup that does not read either is not put back; the damaged file is still kept aside.
  EXPECT_FALSE(fs::exists(dados / "atalhos.json"));
  EXPECT_EQ(raiz.ler(copia / "atalhos.json"), "{ a copia tambem nao le");
  for (const std::string nome : {"estilos.json", "atalhos.json"}) {
    int aparte = 0;
    for (const auto& e : fs::directory_iterator(dados))
      if (e.path().filename().string().starts_with(nome + ".danificado-")) {
        ++aparte;
        EXPECT_EQ(raiz.ler(e.path()), "{\"quebrado\": ");
      }
    EXPECT_EQ(aparte, 1) << nome;
  }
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
