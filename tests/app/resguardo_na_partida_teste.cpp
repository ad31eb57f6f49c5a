// The setup step's backup pass over every backed-up file: whatever state the file is in (damaged JSON, a
// record that does not read, no right to read it, a folder in its place, a disk error, missing), a good
// backup beside it is what the program starts with, what stood in its place is kept aside, and the backup
// still holds the good copy afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "apoio/mundo_do_app.hpp"
#include "app/inicio.hpp"
#include "app/loja_das_paginas.hpp"
#include "app/lojas.hpp"
#include "app/resguardo_na_partida.hpp"
#include "atalhos/atalhos.hpp"
#include "automatico/mapa.hpp"
#include "dicionario/dicionario.hpp"
#include "estatisticas/estatisticas.hpp"
#include "estilos/estilo.hpp"
#include "historico/historico.hpp"
#include "lib/config.hpp"
#include "lib/loja.hpp"
#include "lib/resguardo.hpp"
#include "notas/notas.hpp"
#include "perfil/decodificador.hpp"
#include "plataforma/teste/disco_falho.hpp"
#include "apoio/imagens.hpp"

namespace vozelo::app {
namespace {

namespace fs = std::filesystem;
namespace json = base::json;

struct Arquivo {
  std::string nome;
  std::string bom;                      // what the backup holds
  std::string sintaxe;                  // not even what the file's format asks (JSON, UTF-8, a picture)
  std::optional<std::string> registro;  // JSON whose record does not read
  lib::DeclaracaoDeLoja loja{};         // as its area declares it
};

// What each store's file holds in the matrix, by its name.
std::vector<Arquivo> amostras() {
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
      {"perfil.png", teste::png(3, 2), "", "\x89PNG\r\n\x1A\n-nao-decodifica"},
      {"automatico.json", json::texto_bonito(automatico::MapaDoUsuario{{{"a", "email"}}, {"gmail"}}), quebrado,
       R"({"meus":[["a"]]})"},
      {"loja.json", "{\n  \"aba\": 1\n}", quebrado, "[1, 2]"},
  };
}

// Every declared store, in the order the start-up judges them, with its samples: a store declared without
// them fails here rather than being left out of the matrix.
std::vector<Arquivo> arquivos() {
  std::vector<Arquivo> todas = amostras();
  std::vector<Arquivo> declarados;
  for (const lib::DeclaracaoDeLoja& d : lojas_declaradas()) {
    const auto achada = std::find_if(todas.begin(), todas.end(), [&](const Arquivo& a) { return a.nome == d.nome_do_arquivo; });
    if (achada == todas.end()) {
      ADD_FAILURE() << d.nome_do_arquivo << " é uma loja declarada sem amostras em `amostras()`";
      continue;
    }
    declarados.push_back(std::move(*achada));
    declarados.back().loja = d;
    todas.erase(achada);
  }
  for (const Arquivo& a : todas) ADD_FAILURE() << a.nome << " tem amostras mas não é uma loja declarada";
  return declarados;
}

enum class Estado { bytes, sem_permissao, pasta, erro_de_disco, ausente };

struct Caso {
  std::string_view como;
  Estado estado;
  std::string no_lugar;  // the bytes the file is left with (for `bytes` and the unreadable ones)
};

// Every state a file can be found in: damaged, a record that does not read, no right to read it, a folder in
// its place, a disk error, missing.
std::vector<Caso> casos_de(const Arquivo& a) {
  std::vector<Caso> casos = {{"sintaxe", Estado::bytes, a.sintaxe},
                             {"sem permissão", Estado::sem_permissao, "o que a pessoa escreveu"},
                             {"pasta no lugar", Estado::pasta, ""},
                             {"erro de disco", Estado::erro_de_disco, "o que a pessoa escreveu"},
                             {"ausente", Estado::ausente, ""}};
  // A picture is judged by decoding it; a build without a PNG decoder takes any picture that is there.
  if (a.registro && (a.nome != "perfil.png" || perfil::png_disponivel()))
    casos.push_back({"registro", Estado::bytes, *a.registro});
  return casos;
}

// The samples are what their store makes of them: the good copy reads by the store's own judge, the damaged
// bytes and the record do not.
TEST(ResguardoNaPartida, AsAmostrasDeCadaLojaSaoJulgadasPeloSeuLeitor) {
  for (const Arquivo& a : arquivos()) {
    SCOPED_TRACE(a.nome);
    ASSERT_TRUE(a.loja.julgar);
    teste::MundoDoApp m;
    m.raiz.escrever(m.pasta / a.nome, a.bom);
    EXPECT_TRUE(a.loja.julgar(m.pasta));
    for (const Caso& c : casos_de(a)) {
      if (c.estado != Estado::bytes) continue;
      SCOPED_TRACE(c.como);
      m.raiz.escrever(m.pasta / a.nome, c.no_lugar);
      EXPECT_FALSE(a.loja.julgar(m.pasta));
    }
  }
}

// Leaves `caminho` in the case's state.
void por_no_estado(teste::MundoDoApp& m, plataforma::teste::DiscoFalho& disco, const fs::path& caminho,
                   const Caso& c) {
  if (c.estado == Estado::pasta) fs::create_directories(caminho / "dentro");
  if (c.estado == Estado::bytes || c.estado == Estado::sem_permissao || c.estado == Estado::erro_de_disco)
    m.raiz.escrever(caminho, c.no_lugar);
  if (c.estado == Estado::sem_permissao) disco.falhar_ao_ler(caminho, std::errc::permission_denied);
  if (c.estado == Estado::erro_de_disco) disco.falhar_ao_ler(caminho, std::errc::io_error);
}

TEST(ResguardoNaPartida, CadaArquivoQueNaoLeOuFaltaVoltaDaCopiaBoaEOQueEstavaNoLugarFicaDeLado) {
  for (const Arquivo& a : arquivos()) {
    for (const Caso& c : casos_de(a)) {
      SCOPED_TRACE(a.nome + ", " + std::string(c.como));
      teste::MundoDoApp m;
      plataforma::teste::DiscoFalho disco;
      const fs::path resguardo = lib::pasta_de_resguardo(m.pasta);
      m.raiz.escrever(resguardo / a.nome, a.bom);
      // Another file of the whole-folder restore in place, so the folder does not count as empty.
      const std::string outro = a.nome == "rascunho.md" ? "notas.json" : "rascunho.md";
      m.raiz.escrever(m.pasta / outro, outro == "notas.json" ? "[]" : "um rascunho");
      por_no_estado(m, disco, m.pasta / a.nome, c);

      testing::internal::CaptureStderr();
      std::optional<lib::Config> config;
      Partida p{m.aplicacao, nullptr, &m.janelas, &m.bandeja, &m.processo, &m.relogio};
      ASSERT_EQ(rodar_app(p, m.tarefas,
                          [&](nucleo::Aplicativo& app) {
                            m.aplicacao.postar([&app, &config] { config = app.ler_estado()->config.copia(); });
                          }),
                0);
      // The notes are judged at their first use, the panel's first listing.
      const auto lista = notas::carregar_notas(m.pasta);
      const std::string diario = testing::internal::GetCapturedStderr();
      if (a.nome == "notas.json") {
        EXPECT_EQ(json::texto_bonito(lista), a.bom);
      }

      EXPECT_EQ(m.raiz.ler(m.pasta / a.nome), a.bom);
      EXPECT_EQ(m.raiz.ler(resguardo / a.nome), a.bom);
      EXPECT_NE(diario.find("[resguardo] devolvi " + a.nome + " da copia do resguardo\n"), std::string::npos) << diario;
      if (c.estado == Estado::sem_permissao) {
        EXPECT_NE(diario.find("[resguardo] " + a.nome + " nao le (sem permissão para usar o arquivo); guardei como " +
                              a.nome + ".danificado-"),
                  std::string::npos)
            << diario;
      }
      if (a.nome == "config.json") {
        ASSERT_TRUE(config.has_value());
        EXPECT_EQ(config->tema, "claro");
      }
      std::vector<std::string> de_lado;
      for (const auto& e : fs::directory_iterator(m.pasta))
        if (e.path().filename().string().starts_with(a.nome + ".danificado-"))
          de_lado.push_back(fs::is_directory(e.path()) ? "<pasta>" : m.raiz.ler(e.path()));
      const std::vector<std::string> esperado =
          c.estado == Estado::ausente ? std::vector<std::string>{}
          : c.estado == Estado::pasta ? std::vector<std::string>{"<pasta>"}
                                      : std::vector<std::string>{c.no_lugar};
      EXPECT_EQ(de_lado, esperado);
    }
  }
}

// The start-up's pass over the folder with its refresh of the backup, then the notes' first listing (where
// they are judged); returns the log.
std::string partir(teste::MundoDoApp& m) {
  testing::internal::CaptureStderr();
  resguardar_na_partida(m.pasta);
  notas::carregar_notas(m.pasta);
  return testing::internal::GetCapturedStderr();
}

std::string bytes_no_disco(const fs::path& caminho) {  // the real bytes, below the double
  std::ifstream f(caminho, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::string> postos_de_lado(const fs::path& pasta, const std::string& nome) {
  std::vector<std::string> de_lado;
  for (const auto& e : fs::directory_iterator(pasta))
    if (e.path().filename().string().starts_with(nome + ".danificado-")) de_lado.push_back(bytes_no_disco(e.path()));
  return de_lado;
}

// A backup that does not read, with its file missing: nothing the program starts with instead ever replaces
// it. One whose bytes cannot be read stays as it is and no save of the run goes through, saying which file
// could not be read; a damaged one is set aside before the first copy over it.
TEST(ResguardoNaPartida, UmaCopiaQueNaoLeNuncaEGravadaPorCimaQuandoOArquivoFalta) {
  for (const Arquivo& a : arquivos()) {
    for (const Caso& c : casos_de(a)) {
      SCOPED_TRACE(a.nome + ", copia: " + std::string(c.como));
      teste::MundoDoApp m;
      plataforma::teste::DiscoFalho disco;
      const fs::path resguardo = lib::pasta_de_resguardo(m.pasta);
      fs::create_directories(resguardo);
      const std::string outro = a.nome == "rascunho.md" ? "notas.json" : "rascunho.md";
      m.raiz.escrever(m.pasta / outro, outro == "notas.json" ? "[]" : "um rascunho");
      por_no_estado(m, disco, resguardo / a.nome, c);

      const std::string diario = partir(m);
      const auto gravado = lib::gravar_arquivo_de_dados(m.pasta, a.nome, "o que o programa gravaria");
      const bool ilegivel =
          c.estado == Estado::sem_permissao || c.estado == Estado::pasta || c.estado == Estado::erro_de_disco;
      if (ilegivel) {
        ASSERT_FALSE(gravado);
        EXPECT_EQ(gravado.error(), "não consegui ler a cópia de " + a.nome +
                                       " no resguardo e a deixei como está; não gravo " + a.nome +
                                       " enquanto não conseguir lê-la, para não perder o que ela guarda");
        EXPECT_NE(diario.find("[resguardo] a copia de " + a.nome + " no resguardo nao le ("), std::string::npos)
            << diario;
        EXPECT_FALSE(fs::exists(m.pasta / a.nome));
        // What the panel says at start, before any save is refused.
        EXPECT_EQ(lib::motivos_retidos_em(m.pasta), std::vector<std::string>{gravado.error()});
        if (c.estado == Estado::pasta)
          EXPECT_TRUE(fs::is_directory(resguardo / a.nome / "dentro"));
        else
          EXPECT_EQ(bytes_no_disco(resguardo / a.nome), c.no_lugar);
        continue;
      }
      ASSERT_TRUE(gravado) << gravado.error();
      EXPECT_EQ(lib::motivos_retidos_em(m.pasta), std::vector<std::string>{});
      EXPECT_EQ(m.raiz.ler(resguardo / a.nome), "o que o programa gravaria");
      EXPECT_EQ(postos_de_lado(resguardo, a.nome),
                c.estado == Estado::ausente ? std::vector<std::string>{} : std::vector<std::string>{c.no_lugar});
    }
  }
}

// With the file in place reading, a backup whose bytes cannot be read is still never written over (the saves
// go on); a damaged one is an older copy of the file that reads, and takes the file's copy as before.
TEST(ResguardoNaPartida, UmaCopiaQueNaoLeNuncaEGravadaPorCimaQuandoOArquivoLe) {
  for (const Arquivo& a : arquivos()) {
    for (const Caso& c : casos_de(a)) {
      if (c.estado == Estado::ausente) continue;
      SCOPED_TRACE(a.nome + ", copia: " + std::string(c.como));
      teste::MundoDoApp m;
      plataforma::teste::DiscoFalho disco;
      const fs::path resguardo = lib::pasta_de_resguardo(m.pasta);
      m.raiz.escrever(m.pasta / a.nome, a.bom);
      por_no_estado(m, disco, resguardo / a.nome, c);

      const std::string diario = partir(m);
      const auto gravado = lib::gravar_arquivo_de_dados(m.pasta, a.nome, "o que o programa gravaria");
      ASSERT_TRUE(gravado) << gravado.error();
      EXPECT_EQ(m.raiz.ler(m.pasta / a.nome), "o que o programa gravaria");
      if (c.estado == Estado::bytes) {
        EXPECT_EQ(m.raiz.ler(resguardo / a.nome), "o que o programa gravaria");
      } else if (c.estado == Estado::pasta) {
        EXPECT_TRUE(fs::is_directory(resguardo / a.nome / "dentro"));
      } else {
        EXPECT_EQ(bytes_no_disco(resguardo / a.nome), c.no_lugar);
        EXPECT_NE(diario.find("[resguardo] a copia de " + a.nome + " no resguardo nao le ("), std::string::npos)
            << diario;
      }
    }
  }
}

// A file found not to read while the program runs, that cannot be set aside: whichever store finds it, the
// rule is the start-up's. It stays as it is with its backup for the run, and every save of it is refused with
// the text that says which file could not be read.
TEST(ResguardoNaPartida, QuemAchaUmArquivoQueNaoLeNemSaiDoLugarORetemComASuaCopia) {
  using Gravar = std::function<std::expected<void, std::string>(const fs::path&)>;
  LojaDasPaginas loja;
  const std::vector<std::pair<std::string, Gravar>> lojas = {
      {"historico.json",
       [](const fs::path& p) {
         return historico::alterar_historico(p, [](historico::Lista& l) { l.push_back({"novo", 1, 2, {}, {}}); return true; }, 9);
       }},
      {"notas.json", [](const fs::path& p) { return notas::gravar_notas(p, {}, 9); }},
      {"dicionario.json",
       [](const fs::path& p) -> std::expected<void, std::string> {
         dicionario::carregar_dicionario_na_partida(p, std::nullopt, "semente", 9);
         return dicionario::gravar_dicionario(p, {}, 9);
       }},
      {"loja.json",
       [&loja](const fs::path& p) -> std::expected<void, std::string> {
         auto usado = loja.usar(p, [](json::Objeto& l) {
           l.emplace_back("aba", json::Valor(1));
           return std::optional<json::Valor>();
         });
         if (!usado) return std::unexpected(usado.error());
         return {};
       }},
  };
  for (const auto& [nome, gravar] : lojas) {
    SCOPED_TRACE(nome);
    teste::MundoDoApp m;
    plataforma::teste::DiscoFalho disco;
    const fs::path resguardo = lib::pasta_de_resguardo(m.pasta);
    m.raiz.escrever(m.pasta / nome, "{ o que a pessoa escreveu");
    m.raiz.escrever(resguardo / nome, "a copia de antes");
    disco.falhar_ao_renomear(m.pasta / nome, std::errc::permission_denied);

    testing::internal::CaptureStderr();
    const auto gravado = gravar(m.pasta);
    const std::string diario = testing::internal::GetCapturedStderr();
    const std::string retido =
        "não consegui ler " + nome + " e não gravo por cima dele, para não perder o que ele guarda";
    ASSERT_FALSE(gravado);
    EXPECT_EQ(gravado.error(), retido);
    EXPECT_NE(diario.find("[resguardo] " + nome + " nao l"), std::string::npos) << diario;
    const auto de_novo = lib::gravar_arquivo_de_dados(m.pasta, nome, "[]");
    ASSERT_FALSE(de_novo);
    EXPECT_EQ(de_novo.error(), retido);
    lib::copiar_para_resguardo(m.pasta, nome);
    EXPECT_EQ(m.raiz.ler(m.pasta / nome), "{ o que a pessoa escreveu");
    EXPECT_EQ(m.raiz.ler(resguardo / nome), "a copia de antes");
  }
}

// The start-up's refresh of the backup waits for no one: it runs as a task, after the judgment, and writes
// only what changed.
TEST(ResguardoNaPartida, ACopiaSoEReescritaQuandoOsBytesMudamENumaTarefaDepoisDoJulgamento) {
  teste::MundoDoApp m;
  const fs::path resguardo = lib::pasta_de_resguardo(m.pasta);
  const std::string config = lib::texto_do_arquivo_de_config(lib::Config{});
  const std::string estilos_antes = json::texto_bonito(estilos::ListaDeEstilos{{"a", "A", "curto", false, "", {}}});
  const std::string estilos_agora = json::texto_bonito(estilos::ListaDeEstilos{{"b", "B", "longo", false, "", {}}});
  m.raiz.escrever(m.pasta / "config.json", config);
  m.raiz.escrever(resguardo / "config.json", config);
  m.raiz.escrever(m.pasta / "estilos.json", estilos_agora);
  m.raiz.escrever(resguardo / "estilos.json", estilos_antes);
  const auto antiga = fs::last_write_time(resguardo / "config.json") - std::chrono::hours(24);
  fs::last_write_time(resguardo / "config.json", antiga);

  const LidosNaPartida lidos = resguardar_na_partida(m.pasta, &m.tarefas);
  ASSERT_TRUE(lidos.estilos.has_value());
  EXPECT_EQ(json::texto_bonito(*lidos.estilos), estilos_agora);
  EXPECT_EQ(m.raiz.ler(resguardo / "estilos.json"), estilos_antes);
  m.tarefas.rodar_prontas();
  EXPECT_EQ(m.raiz.ler(resguardo / "estilos.json"), estilos_agora);
  EXPECT_EQ(fs::last_write_time(resguardo / "config.json"), antiga);
}

// What can be neither read nor set aside stays as it is, and no save of this run writes over it or over its
// good backup.
TEST(ResguardoNaPartida, OQueNaoLeNemSaiDoLugarNaoEGravadoPorCimaNemASuaCopia) {
  teste::MundoDoApp m;
  plataforma::teste::DiscoFalho disco;
  const fs::path resguardo = lib::pasta_de_resguardo(m.pasta);
  lib::Config boa;
  boa.tema = "claro";
  m.raiz.escrever(resguardo / "config.json", lib::texto_do_arquivo_de_config(boa));
  m.raiz.escrever(m.pasta / "config.json", "o que a pessoa escreveu");
  disco.falhar_ao_ler(m.pasta / "config.json", std::errc::permission_denied);
  disco.falhar_ao_renomear(m.pasta / "config.json", std::errc::permission_denied);

  testing::internal::CaptureStderr();
  resguardar_na_partida(m.pasta);
  const std::string diario = testing::internal::GetCapturedStderr();
  EXPECT_NE(diario.find("[resguardo] config.json nao le (sem permissão para usar o arquivo) e nao consegui guardar de "
                        "lado (sem permissão para usar o arquivo); fica como esta e nada grava por cima dele"),
            std::string::npos)
      << diario;

  const auto gravado = lib::gravar_config(m.pasta, lib::Config{});
  ASSERT_FALSE(gravado);
  EXPECT_EQ(gravado.error(), "não consegui ler config.json e não gravo por cima dele, para não perder o que ele guarda");
  lib::copiar_para_resguardo(m.pasta, "config.json");
  EXPECT_EQ(m.raiz.ler(resguardo / "config.json"), lib::texto_do_arquivo_de_config(boa));
  std::ifstream no_lugar(m.pasta / "config.json", std::ios::binary);  // the real bytes, below the double
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(no_lugar), {}), "o que a pessoa escreveu");
}

}  // namespace
}  // namespace vozelo::app
