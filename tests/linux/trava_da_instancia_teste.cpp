// The data folder's lock: one holder at a time, and whoever fails to take it reads where the holder is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <variant>

#include "apoio/pasta_temporaria.hpp"
#include "plataforma/linux/trava_da_instancia.hpp"

namespace vozelo::plataforma::linux_ {
namespace {

TEST(TravaDaInstancia, UmDonoPorVezEQuemChegaDepoisLeOndeEleEsta) {
  teste::PastaTemporaria pasta;
  auto primeira = TravaDaInstancia::tomar(pasta.caminho());
  ASSERT_TRUE(primeira) << primeira.error();
  auto* dona = std::get_if<TravaDaInstancia>(&*primeira);
  ASSERT_NE(dona, nullptr);
  ASSERT_TRUE(dona->anotar(4242, "unix:path=/run/user/1000/bus"));

  // Another open of the file is refused the lock as another process would be.
  const auto segunda = TravaDaInstancia::tomar(pasta.caminho());
  ASSERT_TRUE(segunda) << segunda.error();
  ASSERT_TRUE(std::holds_alternative<OutraInstancia>(*segunda));
  EXPECT_EQ(std::get<OutraInstancia>(*segunda), (OutraInstancia{4242, "unix:path=/run/user/1000/bus"}));

  // A holder that moved to another bus (a restart) says so over what it wrote before, longer or shorter.
  ASSERT_TRUE(dona->anotar(7, "unix:abstract=x"));
  EXPECT_EQ(TravaDaInstancia::reler(pasta.caminho()), (OutraInstancia{7, "unix:abstract=x"}));

  primeira = std::unexpected(std::string("solta"));  // the holder ends
  const auto terceira = TravaDaInstancia::tomar(pasta.caminho());
  ASSERT_TRUE(terceira) << terceira.error();
  EXPECT_TRUE(std::holds_alternative<TravaDaInstancia>(*terceira));
}

// Whatever became of the file, one holder at a time: the folder itself is locked, and a copy that can use the
// file no better than the holder learns only that one runs.
TEST(TravaDaInstancia, ComOArquivoInutilizavelAPastaMesmaSegura) {
  namespace fs = std::filesystem;
  const std::pair<const char*, std::function<void(const fs::path&)>> casos[] = {
      {"uma pasta", [](const fs::path& p) { fs::create_directory(p / kArquivoDaTrava); }},
      {"um link para um arquivo",
       [](const fs::path& p) {
         fs::create_directory(p / "outro");
         { std::ofstream(p / "outro" / "alvo") << "1\nunix:path=/nada\n"; }
         fs::create_symlink(p / "outro" / "alvo", p / kArquivoDaTrava);
       }},
      {"um link quebrado", [](const fs::path& p) { fs::create_symlink(p / "nenhum", p / kArquivoDaTrava); }},
  };
  for (const auto& [estado, preparar] : casos) {
    SCOPED_TRACE(estado);
    teste::PastaTemporaria pasta;
    preparar(pasta.caminho());
    auto primeira = TravaDaInstancia::tomar(pasta.caminho());
    ASSERT_TRUE(primeira) << primeira.error();
    auto* dona = std::get_if<TravaDaInstancia>(&*primeira);
    ASSERT_NE(dona, nullptr);
    EXPECT_FALSE(dona->anotar(5, "unix:path=/x"));  // nowhere to say where it is

    const auto segunda = TravaDaInstancia::tomar(pasta.caminho());
    ASSERT_TRUE(segunda) << segunda.error();
    ASSERT_TRUE(std::holds_alternative<OutraInstancia>(*segunda));
    EXPECT_EQ(std::get<OutraInstancia>(*segunda).endereco_do_barramento, "");

    primeira = std::unexpected(std::string("solta"));
    const auto terceira = TravaDaInstancia::tomar(pasta.caminho());
    ASSERT_TRUE(terceira) << terceira.error();
    EXPECT_TRUE(std::holds_alternative<TravaDaInstancia>(*terceira));
  }
}

// A copy that holds only the file (one that locks nothing else) keeps a new one out, and says where it is.
TEST(TravaDaInstancia, QuemSeguraSoOArquivoTambemMantemAsOutrasFora) {
  teste::PastaTemporaria pasta;
  const int fd = ::open((pasta / std::string(kArquivoDaTrava)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const std::string texto = texto_da_trava(77, "unix:path=/b");
  ASSERT_EQ(::write(fd, texto.data(), texto.size()), static_cast<ssize_t>(texto.size()));
  const auto outra = TravaDaInstancia::tomar(pasta.caminho());
  ::close(fd);
  ASSERT_TRUE(outra) << outra.error();
  ASSERT_TRUE(std::holds_alternative<OutraInstancia>(*outra));
  EXPECT_EQ(std::get<OutraInstancia>(*outra), (OutraInstancia{77, "unix:path=/b"}));
  // and the folder was let go with it
  EXPECT_TRUE(std::holds_alternative<TravaDaInstancia>(*TravaDaInstancia::tomar(pasta.caminho())));
}

// No lock at all (no folder): refused, with why in Portuguese.
TEST(TravaDaInstancia, SemPastaNemArquivoDizPorQue) {
  teste::PastaTemporaria pasta;
  const auto r = TravaDaInstancia::tomar(pasta / "nao-existe");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("não consegui travar a pasta de dados"), std::string::npos) << r.error();
}

TEST(TravaDaInstancia, TextoPelaMetadeDeixaFaltarOQueNaoChegou) {
  const std::pair<const char*, OutraInstancia> casos[] = {
      {"", {}},
      {"12", {}},
      {"12\nunix:path=/a", {12, ""}},
      {"12\nunix:path=/a\n", {12, "unix:path=/a"}},
      {"x12\nunix:path=/a\n", {std::nullopt, "unix:path=/a"}},
      {"-3\n\n", {}},
  };
  for (const auto& [texto, esperado] : casos) EXPECT_EQ(ler_texto_da_trava(texto), esperado) << texto;
  EXPECT_EQ(ler_texto_da_trava(texto_da_trava(99, "unix:path=/b")), (OutraInstancia{99, "unix:path=/b"}));
}

}  // namespace
}  // namespace vozelo::plataforma::linux_
