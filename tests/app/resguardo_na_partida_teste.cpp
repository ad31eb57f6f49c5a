// The setup step's backup pass over every backed-up file: whatever state the file is in (damaged JSON, a
// record that does not read, missing), a good backup beside it is what the program starts with, the damaged
// file is kept aside, and the backup still holds the good copy afterwards.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "apoio/mundo_do_app.hpp"
#include "app/inicio.hpp"
#include "atalhos/atalhos.hpp"
#include "automatico/mapa.hpp"
#include "dicionario/dicionario.hpp"
#include "estatisticas/estatisticas.hpp"
#include "estilos/estilo.hpp"
#include "historico/historico.hpp"
#include "lib/config.hpp"
#include "lib/resguardo.hpp"
#include "notas/notas.hpp"

namespace vozelo::app {
namespace {

namespace fs = std::filesystem;
namespace json = base::json;

struct Arquivo {
  std::string nome;
  std::string bom;                      // what the backup holds
  std::string sintaxe;                  // not even what the file's format asks (JSON, UTF-8, a picture)
  std::optional<std::string> registro;  // JSON whose record does not read
};

std::vector<Arquivo> arquivos() {
  lib::Config config;
  config.tema = "claro";
  config.onboarding_visto = true;
  estatisticas::Estatisticas numeros;
  numeros.ditados = 7;
  numeros.palavras = 70;
  notas::Nota nota{"n1", "Compras", "<p>pão</p>", true, "2026-01-02T10:00:00Z", "2026-01-02T10:00:00Z"};
  const std::string quebrado = "{\"quebrado\": ";
  return {
      {"config.json", lib::texto_do_arquivo_de_config(config), quebrado, R"({"tema":"claro","som_ligado":"nao"})"},
      {"dicionario.json", json::texto_bonito(dicionario::Dicionario{{"Vozelo"}, {}, std::nullopt}), quebrado,
       R"({"termos":"Vozelo","correcoes":[]})"},
      {"estilos.json", json::texto_bonito(estilos::ListaDeEstilos{{"meu", "Meu", "curto", false, "", {}}}), quebrado,
       R"([{"id":1,"nome":"Meu","instrucao":"curto"}])"},
      {"atalhos.json", json::texto_bonito(atalhos::ListaDeAtalhos{{"meu pix", "chave 123", true}}), quebrado,
       R"([{"gatilho":3,"texto":"x"}])"},
      {"estatisticas.json", json::texto_bonito(numeros), quebrado, R"({"ditados":"muitos"})"},
      {"historico.json", json::texto_bonito(historico::Lista{{"olá", 5, 1'700'000'000, {}, {}}}), quebrado,
       R"([{"texto":5,"ms":1,"em":2}])"},
      {"notas.json", json::texto_bonito(std::vector<notas::Nota>{nota}), quebrado, R"([{"id":true}])"},
      {"rascunho.md", "# ideias\n", "\xFF\xFE ideias", std::nullopt},
      {"perfil.png", "\x89PNG\r\n\x1A\n-uma-foto", "", std::nullopt},
      {"automatico.json", json::texto_bonito(automatico::MapaDoUsuario{{{"a", "email"}}, {"gmail"}}), quebrado,
       R"({"meus":[["a"]]})"},
  };
}

struct Caso {
  std::string_view como;
  std::optional<std::string> no_lugar;  // the data folder's file at start; none: missing
};

TEST(ResguardoNaPartida, CadaArquivoDanificadoOuAusenteVoltaDaCopiaBoaEODanificadoFicaDeLado) {
  for (const Arquivo& a : arquivos()) {
    std::vector<Caso> casos = {{"sintaxe", a.sintaxe}, {"ausente", std::nullopt}};
    if (a.registro) casos.push_back({"registro", *a.registro});
    for (const Caso& c : casos) {
      SCOPED_TRACE(a.nome + ", " + std::string(c.como));
      teste::MundoDoApp m;
      const fs::path resguardo = lib::pasta_de_resguardo(m.pasta);
      m.raiz.escrever(resguardo / a.nome, a.bom);
      // Another of the nine in place, so the folder does not count as empty and the whole restore stays out.
      const std::string outro = a.nome == "rascunho.md" ? "notas.json" : "rascunho.md";
      m.raiz.escrever(m.pasta / outro, outro == "notas.json" ? "[]" : "um rascunho");
      if (c.no_lugar) m.raiz.escrever(m.pasta / a.nome, *c.no_lugar);

      testing::internal::CaptureStderr();
      std::optional<lib::Config> config;
      Partida p{m.aplicacao, nullptr, &m.janelas, &m.bandeja, &m.processo, &m.relogio};
      ASSERT_EQ(rodar_app(p, m.tarefas,
                          [&](nucleo::Aplicativo& app) {
                            m.aplicacao.postar([&app, &config] { config = app.ler_estado()->config.copia(); });
                          }),
                0);
      const std::string diario = testing::internal::GetCapturedStderr();

      EXPECT_EQ(m.raiz.ler(m.pasta / a.nome), a.bom);
      EXPECT_EQ(m.raiz.ler(resguardo / a.nome), a.bom);
      EXPECT_NE(diario.find("[resguardo] devolvi " + a.nome + " da copia do resguardo\n"), std::string::npos) << diario;
      if (a.nome == "config.json") {
        ASSERT_TRUE(config.has_value());
        EXPECT_EQ(config->tema, "claro");
      }
      std::vector<std::string> de_lado;
      for (const auto& e : fs::directory_iterator(m.pasta))
        if (e.path().filename().string().starts_with(a.nome + ".danificado-")) de_lado.push_back(m.raiz.ler(e.path()));
      EXPECT_EQ(de_lado, c.no_lugar ? std::vector<std::string>{*c.no_lugar} : std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace vozelo::app
