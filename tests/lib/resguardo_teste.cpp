/*
 * Checks the backup of the program's stores in both directions, on real files in a temporary
 * folder. resguardar_tudo copies the data folder to the backup and copiar_para_resguardo copies
 * one file, while restaurar_resguardo fills a data folder that has lost its stores. The functions
 * are given only the data folder and find the backup beside it, so the fixture has to keep the two
 * as siblings. A store's julgar decides whether its file is fit to be copied or put back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "app/lojas.hpp"
#include "base/json.hpp"
#include "lib/resguardo.hpp"

namespace vozelo::lib {
namespace {

namespace fs = std::filesystem;

// The members are initialised in the order they are declared, and each builds on earlier ones:
// both paths need raiz, and com_a_pasta needs lojas. SetUp creates only the data folder, so a test
// that wants a backup makes it itself or lets the code create it.
class Resguardo : public ::testing::Test {
 protected:
  teste::PastaTemporaria raiz;
  fs::path dados = raiz / "app.vozelo.desktop";
  fs::path copia = raiz / "Vozelo";
  // The program's stores by name only: each reads when its bytes do.
  std::vector<DeclaracaoDeLoja> lojas = [] {
    std::vector<DeclaracaoDeLoja> nomes = app::lojas_declaradas();
    for (DeclaracaoDeLoja& l : nomes) l.julgar = {};
    return nomes;
  }();
  std::vector<std::string> com_a_pasta = [this] {
    std::vector<std::string> nomes;
    for (const DeclaracaoDeLoja& l : lojas)
      if (l.resguardo == ResguardoDaLoja::copia_e_pasta) nomes.emplace_back(l.nome_do_arquivo);
    return nomes;
  }();
  void SetUp() override { fs::create_directories(dados); }
  void encher_resguardo() {
    for (const auto& nome : com_a_pasta) raiz.escrever(copia / nome, "{\"de\":\"resguardo\"}");
    raiz.escrever(copia / "automatico.json", "{}");
  }
};

TEST_F(Resguardo, PastaSoComSessaoEDiarioContaComoVaziaERestauraOsDaPasta) {
  encher_resguardo();
  raiz.escrever(dados / "sessao.bin", "x");
  raiz.escrever(dados / "vozelo.log", "x");
  // The result is the number of files put back. It is fixed here, so declaring another store as
  // copia_e_pasta changes it; automatico.json does not count.
  EXPECT_EQ(restaurar_resguardo(dados, lojas), 10);
  for (const auto& nome : com_a_pasta) EXPECT_EQ(raiz.ler(dados / nome), "{\"de\":\"resguardo\"}");
  EXPECT_FALSE(fs::exists(dados / "automatico.json"));  // left out of the whole-folder restore
}

// One store present is enough to call the folder in use, and then nothing is restored, not even
// the files that are missing, so old copies never mix with current data.
TEST_F(Resguardo, UmSoDosDaPastaImpedeARestauracao) {
  encher_resguardo();
  raiz.escrever(dados / "config.json", "{}");
  EXPECT_EQ(restaurar_resguardo(dados, lojas), 0);
  EXPECT_FALSE(fs::exists(dados / "estilos.json"));
}

TEST_F(Resguardo, SemPastaDeResguardoNadaRestauraEDepoisCriaEEnche) {
  raiz.escrever(dados / "config.json", "{\"tema\":\"claro\"}");
  // Writing and then removing the file leaves an existing data folder with no store in it, the
  // state in which a restore is tried.
  fs::remove(dados / "config.json");
  EXPECT_EQ(restaurar_resguardo(dados, lojas), 0);
  EXPECT_FALSE(fs::exists(copia));
  raiz.escrever(dados / "config.json", "{\"tema\":\"claro\"}");
  raiz.escrever(dados / "rascunho.md", "# nota");
  EXPECT_EQ(resguardar_tudo(dados, lojas), 2);
  EXPECT_EQ(raiz.ler(copia / "config.json"), "{\"tema\":\"claro\"}");
  EXPECT_EQ(raiz.ler(copia / "rascunho.md"), "# nota");
}

TEST_F(Resguardo, ResguardoSemNenhumDosDaPastaRestauraZero) {
  fs::create_directories(copia);
  raiz.escrever(copia / "automatico.json", "{}");
  EXPECT_EQ(restaurar_resguardo(dados, lojas), 0);
}

TEST_F(Resguardo, ArquivoQueNaoLeNaoSobrescreveACopiaBoaFicaDeLadoEACopiaVoltaAoLugar) {
  encher_resguardo();
  raiz.escrever(copia / "atalhos.json", "{ a copia tambem nao le");
  raiz.escrever(dados / "estilos.json", "{\"quebrado\": ");
  raiz.escrever(dados / "atalhos.json", "{\"quebrado\": ");
  raiz.escrever(dados / "config.json", "\xEF\xBB\xBF{\"tema\":\"claro\"}");
  raiz.escrever(dados / "rascunho.md", "{ nao e json e tudo bem");
  // Builds a judge that takes the folder, so the same check serves the data folder and the backup.
  // It holds a view of the name, not a copy, so the name must outlive it. The BOM is stripped
  // before parsing, which lets config.json pass.
  const auto json_le = [](std::string_view nome) {
    return [nome](const fs::path& pasta) {
      auto texto = base::ler_arquivo(pasta / nome);
      return texto && base::json::ler(base::sem_bom(*texto)).has_value();
    };
  };
  for (DeclaracaoDeLoja& l : lojas)
    if (l.nome_do_arquivo == "config.json" || l.nome_do_arquivo == "estilos.json" || l.nome_do_arquivo == "atalhos.json")
      l.julgar = json_le(l.nome_do_arquivo);
  // Two files are copied: config.json, which parses, and rascunho.md, which has no judge and so is
  // taken whatever its bytes. The broken estilos.json and atalhos.json do not count.
  EXPECT_EQ(resguardar_tudo(dados, lojas), 2);
  EXPECT_EQ(raiz.ler(copia / "estilos.json"), "{\"de\":\"resguardo\"}");
  EXPECT_EQ(raiz.ler(dados / "estilos.json"), "{\"de\":\"resguardo\"}");
  EXPECT_EQ(raiz.ler(copia / "config.json"), "\xEF\xBB\xBF{\"tema\":\"claro\"}");
  EXPECT_EQ(raiz.ler(copia / "rascunho.md"), "{ nao e json e tudo bem");
  // A backup that does not read either is not put back; the damaged file is still kept aside.
  EXPECT_FALSE(fs::exists(dados / "atalhos.json"));
  EXPECT_EQ(raiz.ler(copia / "atalhos.json"), "{ a copia tambem nao le");
  // Each damaged file must have been set aside exactly once with its bytes intact; only the start
  // of the new name is compared, since the rest varies.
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
  // A relative path of one component has no parent to hold a sibling folder, so the answer is an
  // empty path.
  EXPECT_TRUE(pasta_de_resguardo("sem-pai").empty());
}

}  // namespace
}  // namespace vozelo::lib
