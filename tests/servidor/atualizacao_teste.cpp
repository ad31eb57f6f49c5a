// The updater end to end on Linux: a stand-in update server on loopback (cpp-httplib, a free port), manifests
// signed by the release tool, packages made with tar, a stand-in program installed in a temporary folder. A
// good update is installed and the program restarts into it; every bad one leaves the installation
// byte-identical and runnable, with its log line.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "apoio/arquivos.hpp"
#include "apoio/escuta_exclusiva.hpp"
#include "apoio/pasta_temporaria.hpp"
#include "atualizacao/manifesto.hpp"
#include "plataforma/linux/atualizacao_linux.hpp"
#include "plataforma/linux/http_curl.hpp"

namespace vozelo::atualizacao {
namespace {

namespace fs = std::filesystem;
using teste::PastaTemporaria;

using vozelo::teste::ler;

// Runs the updater against a loopback server and a real folder on disk. Material makes the new
// package and the keys once, and each Cenario installs an old copy in its own temporary folder
// with its own server. A scenario signs a manifest, may choose a Modo that spoils the download,
// runs the installed program and reads its report, while retrato() taken before and after shows
// whether the installation changed. Other tests call the HTTP client or the installer directly.
// Shell commands go through rodar(), which gives their exit status, or -1 when there was no normal
// exit.
int rodar(const std::string& comando) {
  const int r = std::system(comando.c_str());
  return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

// Keeps spaces in a path from splitting the shell command; the path itself must hold no single
// quote.
std::string aspas(const fs::path& p) { return "'" + p.string() + "'"; }

// Every file below `pasta` with its bytes and mode, to tell "byte-identical" from anything else.
std::map<std::string, std::string> retrato(const fs::path& pasta) {
  std::map<std::string, std::string> r;
  for (const auto& e : fs::recursive_directory_iterator(pasta)) {
    const auto rel = e.path().lexically_relative(pasta).string();
    // The mode is written in decimal, so a 0755 file ends in "#493". A folder is recorded by name
    // only, its mode left out.
    r[rel] = e.is_regular_file()
                 ? ler(e.path()) + "#" + std::to_string(static_cast<int>(fs::status(e.path()).permissions()))
                 : "<pasta>";
  }
  return r;
}

enum class Modo { inteiro, truncado, maior, para_no_meio, outro_byte };

// The test thread sets what is served while the server's threads read it: a socket is no ordering the race
// detector can see, so both go through the lock.
struct ServidorDeAtualizacao {
  httplib::Server http;
  int porta = 0;
  std::thread fio;
  std::atomic<Modo> modo{Modo::inteiro};

  ServidorDeAtualizacao() {
    http.Get("/latest.json", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(ler_manifesto(), "application/json");
    });
    http.Get("/pacote.tar.gz", [this](const httplib::Request&, httplib::Response& res) {
      // A copy, so the changes below spoil this one answer and the stored package stays whole.
      std::string corpo = ler_pacote();
      switch (modo.load()) {
        case Modo::truncado:
          // set_content announces the shortened length, so the answer is complete as HTTP; only
          // the size expected from the manifest can show that half is lacking.
          corpo.resize(corpo.size() / 2);
          break;
        case Modo::maior:
          corpo += std::string(4096, 'x');
          break;
        case Modo::outro_byte:
          // Flipping one bit keeps the size, so the length checks pass and the digest has to catch
          // it.
          corpo[corpo.size() / 2] ^= 1;
          break;
        case Modo::para_no_meio:
          // Announces the whole package, sends half, then drops the connection.
          res.set_content_provider(corpo.size(), "application/gzip",
                                   [corpo](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // With 1000 bytes, the first call has offset 0 and sends 500;
                                     // the next has offset 500 and returns false, which aborts the
                                     // answer.
                                     if (offset >= corpo.size() / 2) return false;
                                     sink.write(corpo.data(), corpo.size() / 2);
                                     return true;
                                   });
          // Leaves the handler, since the set_content after the switch would replace the provider
          // with a whole body.
          return;
        case Modo::inteiro:
          break;
      }
      res.set_content(corpo, "application/gzip");
    });
    // Must come before the bind, as the options are applied when the socket is created.
    http.set_socket_options(vozelo::teste::opcoes_de_escuta_exclusiva);
    porta = http.bind_to_any_port("127.0.0.1");
    // The loop that follows waits until the server is running, so no request or stop() comes
    // before it is ready.
    fio = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::yield();
  }
  ~ServidorDeAtualizacao() {
    // listen_after_bind() returns only once the server is stopped, so joining first would wait
    // forever.
    http.stop();
    fio.join();
  }
  std::string endereco(const std::string& caminho) const {
    return "http://127.0.0.1:" + std::to_string(porta) + caminho;
  }
  void servir_manifesto(std::string texto) {
    std::lock_guard t(trava_);
    manifesto_ = std::move(texto);
  }
  void servir_pacote(std::string bytes) {
    std::lock_guard t(trava_);
    pacote_ = std::move(bytes);
  }

 private:
  std::string ler_manifesto() {
    std::lock_guard t(trava_);
    return manifesto_;
  }
  std::string ler_pacote() {
    std::lock_guard t(trava_);
    return pacote_;
  }
  std::mutex trava_;
  std::string manifesto_, pacote_;
};

// Lays out the same tree for the installed copy and for the package. `versao` is only text in the
// mark and the desktop entry; the version the program reports comes from `executavel`. `pasta`
// must not hold the program yet, because copy_file throws when its target exists.
void montar(const fs::path& pasta, const fs::path& executavel, const std::string& versao) {
  fs::create_directories(pasta / "bin");
  fs::create_directories(pasta / "share/applications");
  fs::copy_file(executavel, pasta / "bin/vozelo-atualizavel");
  std::ofstream(pasta / ".vozelo-pacote") << versao << '\n';
  std::ofstream(pasta / "share/applications/app.vozelo.desktop.desktop")
      << "[Desktop Entry]\nName=Vozelo " << versao << '\n';
}

// What every scenario shares, made once: the new version's package and the key pairs.
struct Material {
  PastaTemporaria raiz;
  std::string pacote;
  std::string chave_publica;

  Material() {
    montar(raiz / "novo/vozelo", VOZELO_ATUALIZAVEL_NOVO, "novo");
    // With -C the names in the archive start at "vozelo/", the single top folder that the
    // installer accepts.
    EXPECT_EQ(
        rodar("tar --format=ustar -czf " + aspas(raiz / "pacote.tar.gz") + " -C " + aspas(raiz / "novo") + " vozelo"),
        0);
    pacote = ler(raiz / "pacote.tar.gz");
    // The program is given the public half of "secreta"; "outra" exists to sign a manifest that
    // this key must refuse.
    for (const char* par : {"secreta", "outra"})
      EXPECT_EQ(rodar(std::string(VOZELO_ASSINAR) + " chaves " + aspas(raiz / par) + " " +
                      aspas(raiz / (std::string(par) + ".pub"))),
                0);
    chave_publica = ler(raiz / "secreta.pub").substr(0, 64);
  }
  static const Material& um() {
    // Built on the first call and shared by the later ones, so the scenarios must not change its
    // files.
    static const Material m;
    return m;
  }
};

struct Cenario {
  const Material& material = Material::um();
  PastaTemporaria raiz;
  // The paths are initialised in declaration order, each from the one before it, so `raiz` has to
  // stay above them.
  fs::path instalacao = raiz / "opt/vozelo";
  fs::path programa = instalacao / "bin/vozelo-atualizavel";
  fs::path relatorio = raiz / "relatorio.txt";
  ServidorDeAtualizacao servidor;
  std::string chave_publica = material.chave_publica;

  Cenario() {
    montar(instalacao, VOZELO_ATUALIZAVEL_VELHO, "velho");
    servidor.servir_pacote(material.pacote);
  }

  // Describes the good package whatever `modo` the server is in, which is why a spoiled download
  // disagrees with the manifest. `secreta` is the name of a key file in Material. The address
  // holds this scenario's port, so each scenario signs its own manifest.
  void assinar(const std::string& versao, const std::string& secreta = "secreta") {
    const fs::path saida = raiz / "latest.json";
    EXPECT_EQ(rodar(std::string(VOZELO_ASSINAR) + " manifesto " + aspas(material.raiz / secreta) + " --versao " + versao +
                    " --notas 'Correções.' --url " + servidor.endereco("/pacote.tar.gz") + " --pacote " +
                    aspas(material.raiz / "pacote.tar.gz") + " --saida " + aspas(saida)),
              0);
    servidor.servir_manifesto(ler(saida));
  }

  int rodar_programa() {
    return rodar(aspas(programa) + " --relatorio " + aspas(relatorio) + " --manifesto " +
                 servidor.endereco("/latest.json") + " --chave " + chave_publica + " 2>/dev/null");
  }
  // Anything beside "vozelo" in "opt", such as a half-unpacked folder or a set-aside old copy,
  // counts as a leftover.
  bool sem_sobras() const {
    for (const auto& e : fs::directory_iterator(raiz / "opt"))
      if (e.path().filename() != "vozelo") return false;
    return true;
  }
};

TEST(AtualizacaoNoDisco, DownloadDoClienteCurlTemLimiteEProgresso) {
  ServidorDeAtualizacao s;
  s.servir_pacote(std::string(300'000, 'p'));
  auto http = plataforma::linux_::criar_cliente_http();
  plataforma::PedidoHttp pedido;
  pedido.url = s.endereco("/pacote.tar.gz");
  std::vector<std::pair<std::uint64_t, std::uint64_t>> vistos;
  // The limit is inclusive: a body of exactly 300'000 bytes passes here, and a limit of 299'999
  // refuses it below.
  auto r = http->baixar(pedido, 300'000, [&](std::uint64_t n, std::uint64_t total) { vistos.emplace_back(n, total); });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->corpo.size(), 300'000u);
  ASSERT_FALSE(vistos.empty());
  EXPECT_EQ(vistos.back(), (std::pair<std::uint64_t, std::uint64_t>{300'000, 300'000}));
  // One byte under the announced length: refused before the body.
  r = http->baixar(pedido, 299'999, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().texto, "a resposta passou do tamanho esperado");
}

TEST(AtualizacaoNoDisco, InstalaVerificadoEReiniciaNaVersaoNova) {
  Cenario c;
  c.assinar("999.0.0");
  EXPECT_EQ(c.rodar_programa(), 0);
  const std::string relatorio = ler(c.relatorio);
  EXPECT_NE(relatorio.find("versao 0.1.63\n"), std::string::npos) << relatorio;
  EXPECT_NE(relatorio.find("versão 999.0.0 instalada em " + c.instalacao.string()), std::string::npos) << relatorio;
  // The two lines must be adjacent: the old program reports the installation, then the new one
  // reports its own version in the same file.
  EXPECT_NE(relatorio.find("instalei 999.0.0\nversao 999.0.0\n"), std::string::npos) << relatorio;
  EXPECT_EQ(ler(c.programa), ler(VOZELO_ATUALIZAVEL_NOVO));
  // The mark comes from the package too, so this shows that more than the executable was replaced.
  EXPECT_EQ(ler(c.instalacao / ".vozelo-pacote"), "novo\n");
  EXPECT_TRUE(c.sem_sobras());
}

TEST(AtualizacaoNoDisco, AtualizacaoRuimDeixaAInstalacaoIntactaEExecutavel) {
  struct Caso {
    const char* nome;
    std::string versao;
    std::string secreta;
    Modo modo;
    const char* log;
  };
  const std::vector<Caso> casos = {
      {"outra chave", "999.0.0", "outra", Modo::inteiro, "não confere com a chave da versão; recusado"},
      {"resumo diferente", "999.0.0", "secreta", Modo::outro_byte,
       "o resumo SHA-256 do pacote não confere com o manifesto"},
      {"download truncado", "999.0.0", "secreta", Modo::truncado, "o pacote veio incompleto"},
      {"pacote maior", "999.0.0", "secreta", Modo::maior, "a resposta passou do tamanho esperado"},
      {"versão mais velha", "0.0.1", "secreta", Modo::inteiro, "recusei a versão 0.0.1: é mais velha que a 0.1.63"},
      {"servidor para no meio", "999.0.0", "secreta", Modo::para_no_meio,
       "o pacote da versão 999.0.0 foi recusado: o download falhou"},
  };
  for (const auto& caso : casos) {
    Cenario c;
    c.assinar(caso.versao, caso.secreta);
    c.servidor.modo = caso.modo;
    const auto antes = retrato(c.instalacao);
    // The exit status is not checked; the report and the snapshot decide the case.
    c.rodar_programa();
    const std::string relatorio = ler(c.relatorio);
    EXPECT_NE(relatorio.find(caso.log), std::string::npos) << caso.nome << "\n" << relatorio;
    EXPECT_EQ(relatorio.find("instalei"), std::string::npos) << caso.nome;
    EXPECT_EQ(retrato(c.instalacao), antes) << caso.nome;
    EXPECT_TRUE(c.sem_sobras()) << caso.nome;
    // Still runnable, still the old version.
    fs::remove(c.relatorio);
    EXPECT_EQ(rodar(aspas(c.programa) + " --relatorio " + aspas(c.relatorio)), 0) << caso.nome;
    // Exact equality works because the old report was removed first; its lines would otherwise
    // stand before this one.
    EXPECT_EQ(ler(c.relatorio), "versao 0.1.63\n") << caso.nome;
  }
}

// A ustar header and body for one item, for archives tar itself would not make.
std::string item_tar(const std::string& nome, char tipo, const std::string& corpo = "", const std::string& alvo = "") {
  std::string h(512, '\0');
  // The rest of the field stays NUL from the fill above. The name field has 100 bytes, so `nome`
  // must not be longer.
  h.replace(0, nome.size(), nome);
  h.replace(100, 7, "0000755");
  h.replace(108, 7, "0000000");
  h.replace(116, 7, "0000000");
  char tamanho[13];
  // Eleven octal digits: the 10 bytes of "#!/bin/sh\n" become "00000000012".
  std::snprintf(tamanho, sizeof tamanho, "%011o", static_cast<unsigned>(corpo.size()));
  h.replace(124, 11, tamanho);
  h.replace(136, 11, "00000000000");
  h[156] = tipo;
  h.replace(157, alvo.size(), alvo);
  // The explicit length keeps the NUL that ends the magic; built from the literal alone, the
  // string would stop before it.
  h.replace(257, 6, std::string("ustar\0", 6));
  h.replace(263, 2, "00");
  // The checksum is defined with its own field read as spaces, so the order is blanks, then the
  // sum, then the digits. Any field set after the sum would make it wrong.
  h.replace(148, 8, "        ");
  unsigned soma = 0;
  // Unsigned, so a byte above 127 in a name adds its value instead of subtracting.
  for (unsigned char ch : h) soma += ch;
  char conferir[8];
  std::snprintf(conferir, sizeof conferir, "%06o", soma);
  h.replace(148, 7, std::string(conferir, 6) + '\0');
  std::string corpo_alinhado = corpo;
  // Rounds up to whole 512-byte blocks: 10 bytes become 512, and an empty body stays 0, which
  // leaves a link as a header alone.
  corpo_alinhado.resize((corpo.size() + 511) / 512 * 512, '\0');
  return h + corpo_alinhado;
}

std::string gzip(const PastaTemporaria& raiz, const std::string& tar) {
  // The temporary stream closes at the end of this statement, so the bytes are on disk before gzip
  // reads them.
  std::ofstream(raiz / "x.tar", std::ios::binary) << tar;
  EXPECT_EQ(rodar("gzip -c " + aspas(raiz / "x.tar") + " > " + aspas(raiz / "x.tar.gz")), 0);
  return ler(raiz / "x.tar.gz");
}

TEST(AtualizacaoNoDisco, PacoteAssinadoQueNaoDesempacotaComSegurancaNaoTocaNada) {
  const std::string programa = item_tar("vozelo/bin/vozelo-atualizavel", '0', "#!/bin/sh\n");
  const std::string marca = item_tar("vozelo/.vozelo-pacote", '0', "x\n");
  // Two zero blocks end an archive; the "cortado" case leaves them out.
  const std::string fim(1024, '\0');
  const std::vector<std::pair<const char*, std::string>> casos = {
      {"fora da pasta", programa + marca + item_tar("vozelo/../../fora", '0', "x") + fim},
      {"caminho absoluto", programa + marca + item_tar("/tmp/fora-do-vozelo", '0', "x") + fim},
      {"ligação simbólica", programa + marca + item_tar("vozelo/bin/ligacao", '2', "", "/etc/passwd") + fim},
      {"duas pastas no topo", programa + marca + item_tar("outra/x", '0', "x") + fim},
      {"sem o programa", marca + fim},
      {"sem a marca", programa + fim},
      {"cortado", programa + marca},
  };
  for (const auto& [nome, tar] : casos) {
    Cenario c;
    const auto antes = retrato(c.instalacao);
    auto sistema = plataforma::linux_::criar_sistema_de_atualizacao(c.programa);
    auto instalacao = sistema->instalacao();
    // Without this, a refusal below could come from the installation itself and say nothing about
    // the archive.
    ASSERT_TRUE(instalacao && instalacao->do_pacote && instalacao->gravavel) << nome;
    EXPECT_FALSE(sistema->instalar(gzip(c.raiz, tar), *instalacao)) << nome;
    EXPECT_EQ(retrato(c.instalacao), antes) << nome;
    EXPECT_TRUE(c.sem_sobras()) << nome;
    // From the "opt" folder, "vozelo/../../fora" leads to this path, outside what sem_sobras()
    // looks at.
    EXPECT_FALSE(fs::exists(c.raiz / "fora")) << nome;
  }
}

TEST(AtualizacaoNoDisco, SoAPastaDoPacoteGravavelEhDoUsuario) {
  Cenario c;
  auto sistema = plataforma::linux_::criar_sistema_de_atualizacao(c.programa);
  auto i = sistema->instalacao();
  ASSERT_TRUE(i);
  // The installation is the folder above the program's "bin", as "/usr" is for "/usr/bin/env"
  // below.
  EXPECT_EQ(i->pasta, c.instalacao);
  EXPECT_TRUE(i->do_pacote && i->gravavel);
  fs::remove(c.instalacao / ".vozelo-pacote");
  // The same object is asked again, so the mark must be looked up at each call and not remembered.
  EXPECT_FALSE(sistema->instalacao()->do_pacote);
  // A program installed by the system's packages: a folder the user cannot write.
  auto do_sistema = plataforma::linux_::criar_sistema_de_atualizacao("/usr/bin/env");
  EXPECT_EQ(do_sistema->instalacao()->pasta, fs::path("/usr"));
  // Root can write to "/usr" whatever its mode, so the check holds only for other users.
  if (::geteuid() != 0) {
    EXPECT_FALSE(do_sistema->instalacao()->gravavel);
  }
}

}  // namespace
}  // namespace vozelo::atualizacao
