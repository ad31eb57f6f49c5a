// The user's browser on Linux: the address reaches the desktop's default handler for https as one argument,
// exactly as given (no shell reads it), and the downloads folder is under the home. The handler is a
// desktop entry of the test's own, made the default in a private XDG configuration.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "apoio/pasta_temporaria.hpp"
#include "apoio/processo_filho.hpp"
#include "plataforma/linux/ambiente_gio.hpp"

namespace vozelo::plataforma::linux {
namespace {

namespace fs = std::filesystem;

class Ambiente {
 public:
  Ambiente(const char* nome, std::string valor) : nome_(nome) {
    if (const char* v = std::getenv(nome)) antes_ = v;
    setenv(nome, valor.c_str(), 1);
  }
  ~Ambiente() {
    if (antes_)
      setenv(nome_, antes_->c_str(), 1);
    else
      unsetenv(nome_);
  }

 private:
  const char* nome_;
  std::optional<std::string> antes_;
};

TEST(AmbienteGioTeste, OEnderecoChegaInteiroAoNavegadorPadrao) {
  teste::PastaTemporaria pasta;
  const fs::path saida = pasta / "recebido.txt";
  const fs::path script = pasta / "navegador.sh";
  pasta.escrever(script, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + saida.string() + ".parcial\"\nmv \"" +
                             saida.string() + ".parcial\" \"" + saida.string() + "\"\n");
  fs::permissions(script, fs::perms::owner_all);
  pasta.escrever(pasta / "dados" / "applications" / "vozelo-teste-navegador.desktop",
                 "[Desktop Entry]\nType=Application\nName=Navegador de teste\nExec=" + script.string() +
                     " %u\nMimeType=x-scheme-handler/https;\nNoDisplay=true\n");
  pasta.escrever(pasta / "config" / "mimeapps.list",
                 "[Default Applications]\nx-scheme-handler/https=vozelo-teste-navegador.desktop\n");
  Ambiente dados("XDG_DATA_HOME", (pasta / "dados").string());
  Ambiente config("XDG_CONFIG_HOME", (pasta / "config").string());

  const std::string endereco = "https://site.example/a;$(touch${IFS}x)`id`&c='d'|e";
  AmbienteGio ambiente;
  const auto r = ambiente.abrir_endereco(endereco);
  ASSERT_TRUE(r.has_value()) << r.error();
  ASSERT_TRUE(teste::aguardar_ate([&] { return fs::exists(saida); }));
  EXPECT_EQ(pasta.ler(saida), "1|" + endereco);
  EXPECT_FALSE(fs::exists(pasta / "x"));
}

TEST(AmbienteGioTeste, DownloadsFicaNaPastaPessoal) {
  Ambiente casa("HOME", "/home/alguem");
  EXPECT_EQ(AmbienteGio().pasta_de_downloads(), fs::path("/home/alguem/Downloads"));
}

}  // namespace
}  // namespace vozelo::plataforma::linux
