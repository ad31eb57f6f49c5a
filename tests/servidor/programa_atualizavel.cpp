// A tiny stand-in for the program, installed on disk by the updater's tests: it writes its version (a build
// setting) to a report file, checks the update address it is given with the real updater (libcurl, the
// libsodium/zlib system half over its own installation), installs what verifies, and restarts the way the
// GTK program does: by running its starting path again, which now holds the installed version.
//
//   vozelo-atualizavel --relatorio ARQUIVO [--manifesto ENDERECO --chave HEX]
//
// Started without `--relatorio` (in place of a program restarting with its own arguments), it writes to the
// file named by VOZELO_RELATORIO_DO_SUBSTITUTO.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "atualizacao/atualizador.hpp"
#include "base/tarefas.hpp"
#include "plataforma/linux/atualizacao_linux.hpp"
#include "plataforma/linux/caminho_do_programa.hpp"
#include "plataforma/linux/http_curl.hpp"

#ifdef VOZELO_VERSAO_DO_SUBSTITUTO
constexpr const char* kVersao = VOZELO_VERSAO_DO_SUBSTITUTO;
#else
constexpr const char* kVersao = VOZELO_VERSAO;
#endif

int main(int argc, char** argv) {
  using namespace vozelo;
  (void)plataforma::linux_::caminho_do_programa();
  std::string relatorio, manifesto, chave;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--relatorio") relatorio = argv[i + 1];
    if (a == "--manifesto") manifesto = argv[i + 1];
    if (a == "--chave") chave = argv[i + 1];
  }
  if (relatorio.empty())
    if (const char* v = std::getenv("VOZELO_RELATORIO_DO_SUBSTITUTO")) relatorio = v;
  std::ofstream saida(relatorio, std::ios::app);
  auto anotar = [&](std::string_view l) { saida << l << '\n' << std::flush; };
  anotar(std::string("versao ") + kVersao);
  if (manifesto.empty()) return 0;

  base::Tarefas tarefas(1, 1);
  atualizacao::ConfiguracaoDoAtualizador c;
  c.enderecos = {manifesto};
  c.chave_publica = chave;
  c.versao_atual = kVersao;
  c.maior_pacote = 64ull * 1024 * 1024;
  auto portao = std::make_shared<atualizacao::PortaoDoDitado>([] { return false; }, tarefas);
  auto atualizador =
      std::make_shared<atualizacao::Atualizador>(c, plataforma::linux_::criar_cliente_http(std::chrono::seconds(20)),
                                                 plataforma::linux_::criar_sistema_de_atualizacao(), portao, anotar);
  auto v = atualizador->verificar();
  if (!v || !*v) return 0;
  std::optional<std::expected<void, std::string>> fim;
  atualizador->baixar_e_instalar((*v)->versao, {}, [&](std::expected<void, std::string> r) { fim = std::move(r); });
  if (!fim || !*fim) {
    anotar("falhou: " + (fim ? fim->error() : std::string("sem fim")));
    return 3;
  }
  anotar("instalei " + (*v)->versao);
  saida.close();
  const std::string programa = plataforma::linux_::caminho_do_programa().string();
  std::fflush(nullptr);
  execv(programa.c_str(), argv);
  std::perror("execv");
  return 4;
}
