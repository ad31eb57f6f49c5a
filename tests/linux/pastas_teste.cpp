// The data folder and the autostart entry follow the XDG rules and the environment of the session.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "base/arquivo.hpp"
#include "plataforma/linux/inicio_automatico_xdg.hpp"
#include "plataforma/pastas.hpp"

namespace vozelo::plataforma {
namespace {

namespace fs = std::filesystem;

// Sets (or, with nothing, unsets) an environment variable for the life of the object.
class Ambiente {
 public:
  // Keeps the name as a pointer, so it has to outlive the object; the callers pass literals. An
  // empty optional removes the variable, while an empty string sets it to nothing, and the tests
  // tell these two apart.
  Ambiente(const char* nome, std::optional<std::string> valor) : nome_(nome) {
    // Copied before the change, because the pointer from getenv may not survive setenv.
    if (const char* v = std::getenv(nome)) antes_ = v;
    if (valor) setenv(nome, valor->c_str(), 1);
    else unsetenv(nome);
  }
  // Puts the old value back, or removes the variable if there was none, so one test's environment
  // does not leak into the next.
  ~Ambiente() {
    if (antes_) setenv(nome_, antes_->c_str(), 1);
    else unsetenv(nome_);
  }

 private:
  const char* nome_;
  std::optional<std::string> antes_;
};

// An absolute XDG_DATA_HOME wins, with or without a trailing slash. Unset, empty and relative
// values all fall back to .local/share under HOME.
TEST(PastaDeDados, SegueXdgDataHomeOuOPadraoDebaixoDaCasa) {
  struct Caso {
    std::optional<std::string> xdg;
    std::string esperado;
  };
  const Caso casos[] = {
      {"/dados/eu", "/dados/eu/app.vozelo.desktop"},
      {"/dados/eu/", "/dados/eu/app.vozelo.desktop"},
      {std::nullopt, "/casa/eu/.local/share/app.vozelo.desktop"},
      {"", "/casa/eu/.local/share/app.vozelo.desktop"},
      {"relativo/pasta", "/casa/eu/.local/share/app.vozelo.desktop"},
  };
  Ambiente home("HOME", "/casa/eu");
  for (const auto& caso : casos) {
    // Lives for one turn of the loop, so the variable is restored before the next case sets it.
    Ambiente xdg("XDG_DATA_HOME", caso.xdg);
    const auto pasta = pasta_de_dados_do_usuario();
    ASSERT_TRUE(pasta) << caso.xdg.value_or("<sem>");
    // Normalised first, so the comparison is about the place and not about how the separators were
    // joined.
    EXPECT_EQ(pasta->lexically_normal(), fs::path(caso.esperado)) << caso.xdg.value_or("<sem>");
  }
}

// With both variables gone the home comes from the system and differs by machine, so the test
// checks the shape of the path: absolute and ending in share/app.vozelo.desktop.
TEST(PastaDeDados, SemHomeUsaACasaDoUsuarioNoSistema) {
  Ambiente home("HOME", std::nullopt);
  Ambiente xdg("XDG_DATA_HOME", std::nullopt);
  const auto pasta = pasta_de_dados_do_usuario();
  ASSERT_TRUE(pasta);
  EXPECT_TRUE(pasta->is_absolute());
  EXPECT_EQ(pasta->filename(), "app.vozelo.desktop");
  EXPECT_EQ(pasta->parent_path().filename(), "share");
}

// Two layers of escaping meet here. Quoting puts a backslash before a quote, dollar, backtick or
// backslash, and the desktop file's string rule then doubles each backslash: a quote gets two in
// front, and one backslash becomes four. A percent sign is doubled because a single one starts a
// field code; accents pass unchanged.
TEST(LinhaExec, CitaEEscapaOCaminho) {
  const std::pair<const char*, const char*> casos[] = {
      {"/usr/bin/vozelo", R"("/usr/bin/vozelo")"},
      {"/opt/meu app/vozelo", R"("/opt/meu app/vozelo")"},
      {"/opt/a\"b/vozelo", R"("/opt/a\\"b/vozelo")"},
      {"/opt/$HOME/`x`/vozelo", R"("/opt/\\$HOME/\\`x\\`/vozelo")"},
      {"/opt/a\\b/vozelo", R"("/opt/a\\\\b/vozelo")"},
      {"/opt/100%/vozelo", R"("/opt/100%%/vozelo")"},
      {"/opt/ação/vozelo", R"("/opt/ação/vozelo")"},
  };
  for (const auto& [caminho, esperado] : casos) EXPECT_EQ(linha_exec(caminho).value_or("<erro>"), esperado) << caminho;
  // A line break would end the Exec line and start another key, so the path is refused rather than
  // escaped. A tab is refused too.
  EXPECT_FALSE(linha_exec("/opt/a\nExec=/bin/sh/vozelo"));
  EXPECT_FALSE(linha_exec("/opt/a\tb"));
}

TEST(InicioAutomatico, LigaDesligaEPergunta) {
  vozelo::teste::PastaTemporaria pasta;
  // The test creates neither level of this path, so switching on has to make both.
  const fs::path autostart = pasta / "config/autostart";
  InicioAutomaticoXdg inicio(autostart, "/opt/Vozelo app/vozelo");

  EXPECT_EQ(inicio.ligado().value(), false);
  EXPECT_TRUE(inicio.desligar()) << "desligar sem entrada é sucesso";

  ASSERT_TRUE(inicio.ligar());
  EXPECT_EQ(inicio.arquivo(), autostart / "vozelo.desktop");
  const std::string texto = base::ler_arquivo(inicio.arquivo()).value();
  EXPECT_TRUE(texto.starts_with("[Desktop Entry]\n")) << texto;
  // The line breaks around the searched text tie the match to a whole line, not to part of another
  // value.
  EXPECT_NE(texto.find("\nType=Application\n"), std::string::npos) << texto;
  EXPECT_NE(texto.find("\nExec=\"/opt/Vozelo app/vozelo\"\n"), std::string::npos) << texto;
  EXPECT_EQ(inicio.ligado().value(), true);

  ASSERT_TRUE(inicio.ligar()) << "ligar de novo substitui a entrada";
  // Switching on twice must leave the same bytes, not a second or appended entry.
  EXPECT_EQ(base::ler_arquivo(inicio.arquivo()).value(), texto);
  std::vector<std::string> nomes;
  for (const auto& e : fs::directory_iterator(autostart)) nomes.push_back(e.path().filename().string());
  EXPECT_EQ(nomes, std::vector<std::string>{"vozelo.desktop"}) << "nenhum temporário fica para trás";

  ASSERT_TRUE(inicio.desligar());
  EXPECT_FALSE(fs::exists(inicio.arquivo()));
  EXPECT_EQ(inicio.ligado().value(), false);
}

// The file's existence is not enough: Hidden=true or the GNOME key set to false means off. Spaces
// around "=" and a carriage return are tolerated, and a Hidden in another group, as in the last
// case, does not count.
TEST(InicioAutomatico, EntradaEscondidaOuDesativadaNaoContaComoLigada) {
  vozelo::teste::PastaTemporaria pasta;
  InicioAutomaticoXdg inicio(pasta.caminho(), "/usr/bin/vozelo");
  const std::pair<const char*, bool> casos[] = {
      {"[Desktop Entry]\nType=Application\nExec=vozelo\n", true},
      {"[Desktop Entry]\nHidden=true\nExec=vozelo\n", false},
      {"[Desktop Entry]\nHidden = true\r\n", false},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nHidden=false\n", true},
      {"[Desktop Action x]\nHidden=true\n[Desktop Entry]\nExec=vozelo\n", true},
  };
  for (const auto& [conteudo, esperado] : casos) {
    // Every case overwrites the same entry, so the answer has to come from a fresh read.
    pasta.escrever(inicio.arquivo(), conteudo);
    EXPECT_EQ(inicio.ligado().value(), esperado) << conteudo;
  }
}

// A regular file stands where a parent folder is needed, which makes creation fail even for root;
// a test based on permissions would not.
TEST(InicioAutomatico, PastaQueNaoPodeSerCriadaDaErro) {
  vozelo::teste::PastaTemporaria pasta;
  pasta.escrever(pasta / "arquivo", "não é pasta");
  InicioAutomaticoXdg inicio(pasta / "arquivo" / "autostart", "/usr/bin/vozelo");
  const auto r = inicio.ligar();
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
}

// What the switch shows is Portuguese whatever the disk says; the system's wording reaches the log alone.
std::vector<std::string> relatos_do_disco;
TEST(InicioAutomatico, FalhaDoDiscoChegaEmPortuguesEOTextoDoSistemaSoNoDiario) {
  vozelo::teste::PastaTemporaria pasta;
  // The list outlives the test, so a repeated run would otherwise start with old reports and break
  // the count below.
  relatos_do_disco.clear();
  const auto antes = base::relatar_falhas_do_disco_em([](std::string_view l) { relatos_do_disco.emplace_back(l); });
  // The entry's name taken by a folder that holds something: removing it says "Directory not empty".
  InicioAutomaticoXdg com_pasta(pasta / "a", "/usr/bin/vozelo");
  // The content matters: an empty folder could be removed like a file, and no error would come.
  fs::create_directories(com_pasta.arquivo() / "dentro");
  // A folder that loops on itself: asking whether the entry exists says "Too many levels of symbolic links".
  fs::create_directory_symlink("laco", pasta / "laco");
  InicioAutomaticoXdg em_laco(pasta / "laco", "/usr/bin/vozelo");
  const auto sem_valor = [](const auto& r) { return r ? std::string("<sucesso>") : r.error(); };
  // A braced list is evaluated from left to right, so the reports arrive in the order of the
  // cases: 0 for switching off, 1 for switching on, 2 for the query.
  const std::pair<std::string, std::string> casos[] = {
      {sem_valor(com_pasta.desligar()), "não consegui tirar o Vozelo do início do Linux: há uma pasta no lugar do arquivo"},
      {sem_valor(com_pasta.ligar()), "não consegui abrir o Vozelo junto com o Linux: há uma pasta no lugar do arquivo"},
      {sem_valor(em_laco.ligado()), "não consegui ver se o Vozelo abre junto com o Linux: não consegui usar o disco"},
  };
  // The previous listener returns before the checks, so an assertion that leaves the test early
  // cannot leave this one installed.
  base::relatar_falhas_do_disco_em(antes);
  for (const auto& [dito, texto] : casos) EXPECT_EQ(dito, texto);
  // One report for each of the three failures; the indexes below rely on it.
  ASSERT_EQ(relatos_do_disco.size(), 3u);
  EXPECT_NE(relatos_do_disco[0].find("vozelo.desktop: Directory not empty"), std::string::npos) << relatos_do_disco[0];
  EXPECT_NE(relatos_do_disco[2].find("Too many levels of symbolic links"), std::string::npos) << relatos_do_disco[2];
}

// Goes through the factory instead of passing paths in. The variable is set before the object is
// made and stays set until the test ends.
TEST(InicioAutomatico, DoProcessoUsaXdgConfigHomeEOExecutavel) {
  vozelo::teste::PastaTemporaria pasta;
  Ambiente config("XDG_CONFIG_HOME", (pasta / "cfg").string());
  const auto inicio = criar_inicio_automatico();
  ASSERT_TRUE(inicio->ligar());
  const std::string texto = base::ler_arquivo(pasta / "cfg/autostart/vozelo.desktop").value();
  // The link names the running test program. Passing it through linha_exec keeps the check valid
  // wherever the build folder is.
  const std::string programa = fs::read_symlink("/proc/self/exe").string();
  EXPECT_NE(texto.find("\nExec=" + linha_exec(programa).value() + "\n"), std::string::npos) << texto;
  EXPECT_EQ(inicio->ligado().value(), true);
  ASSERT_TRUE(inicio->desligar());
  EXPECT_EQ(inicio->ligado().value(), false);
}

}  // namespace
}  // namespace vozelo::plataforma
