// The kept session sealed with the real protection (Secret Service key, libsodium) inside the test
// session's keyring, against the stand-in over loopback.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "apoio/pasta_temporaria.hpp"
#include "conta/comandos.hpp"
#include "conta/entrada.hpp"
#include "plataforma/linux/http_curl.hpp"
#include "plataforma/linux/protecao_secret.hpp"
#include "substituto.hpp"

extern char** environ;

namespace vozelo::conta {
namespace {

struct Programa {
  teste::ServidorDeTeste& servidor;
  std::filesystem::path pasta;
  std::vector<std::string> linhas;
  std::unique_ptr<Conta> conta;

  Programa(teste::ServidorDeTeste& s, std::filesystem::path p) : servidor(s), pasta(std::move(p)) {
    Dependencias d;
    d.backend = {servidor.endereco(), servidor.chave(), plataforma::linux_::criar_cliente_http()};
    d.pasta_de_dados = pasta;
    d.protecao = plataforma::linux_::criar_protecao_de_sessao();
    d.diario = [this](std::string_view l) { linhas.emplace_back(l); };
    conta = std::make_unique<Conta>(std::move(d));
    conta->carregar_do_arquivo();
  }
};

std::string conteudo(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

TEST(SessaoProtegida, EntradaGravaSeladoReinicioLeDeVoltaSaidaApaga) {
  teste::ServidorDeTeste servidor;
  teste::PastaTemporaria pasta;
  servidor.criar_usuario("ana@exemplo.com", "senha-da-ana");
  {
    Programa p(servidor, pasta.caminho());
    auto r = conta_entrar_senha(*p.conta, "ana@exemplo.com", "senha-da-ana");
    ASSERT_TRUE(r) << r.error();
    ASSERT_TRUE(r->entrou);
    EXPECT_TRUE(p.linhas.empty()) << p.linhas[0];
    const std::string bruto = conteudo(pasta / "sessao.bin");
    const Sessao s = *p.conta->sessao();
    ASSERT_FALSE(bruto.empty());
    for (const std::string& segredo : {s.access_token, s.refresh_token, s.email, std::string("access_token")})
      EXPECT_EQ(bruto.find(segredo), std::string::npos) << segredo;
  }
  servidor.limpar_diario();
  const Sessao guardada = [&] {
    Programa reinicio(servidor, pasta.caminho());
    EXPECT_EQ(base::json::compacto(*comandos::conta_estado(*reinicio.conta)).substr(0, 40),
              R"({"entrou":true,"email":"ana@exemplo.com")");
    EXPECT_TRUE(servidor.diario().empty());  // no sign-in request
    const Sessao s = *reinicio.conta->sessao();
    (void)comandos::conta_sair(*reinicio.conta);
    EXPECT_FALSE(std::filesystem::exists(pasta / "sessao.bin"));
    return s;
  }();
  EXPECT_FALSE(guardada.refresh_token.empty());
  Programa depois(servidor, pasta.caminho());
  EXPECT_FALSE(depois.conta->sessao());
}

// A file this user's key did not seal is left in place, and the log says why the start is signed out.
TEST(SessaoProtegida, ArquivoEstranhoDeixaForaEFicaNoLugar) {
  teste::ServidorDeTeste servidor;
  teste::PastaTemporaria pasta;
  const std::pair<std::string, std::string> casos[] = {
      {"não é uma sessão", "arquivo de sessão desconhecido"},
      {std::string("VZS1") + std::string(60, 'x'), "o selo da sessão não confere com a chave deste usuário"},
      {R"({"access_token":"a","refresh_token":"r","expira_em":1,"email":"e","user_id":"u"})",
       "arquivo de sessão desconhecido"},
  };
  // The keyring holds this user's key, as after any earlier sign-in, so a foreign seal is judged against it
  // whichever test ran first.
  ASSERT_TRUE(plataforma::linux_::criar_protecao_de_sessao()->proteger("outra sessão"));
  for (const auto& [estranho, motivo] : casos) {
    pasta.escrever(pasta / "sessao.bin", estranho);
    Programa p(servidor, pasta.caminho());
    EXPECT_FALSE(p.conta->sessao());
    EXPECT_EQ(conteudo(pasta / "sessao.bin"), estranho);
    EXPECT_EQ(p.linhas, std::vector<std::string>{"[conta] a sessao guardada nao abriu: " + motivo + "; sigo sem conta"});
  }
}

// Without a Secret Service (no session bus at all) the sign-in holds for the run, says so in the log and
// writes nothing. D-Bus connections are per process, so this runs in a fresh copy of this binary.
TEST(SessaoProtegida, SemSecretServiceEntraSoNestaExecucaoSemGravarNada) {
  if (std::getenv("VOZELO_SEM_COFRE")) {
    teste::ServidorDeTeste servidor;
    teste::PastaTemporaria pasta;
    servidor.criar_usuario("ana@exemplo.com", "senha-da-ana");
    Programa p(servidor, pasta.caminho());
    auto r = conta_entrar_senha(*p.conta, "ana@exemplo.com", "senha-da-ana");
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->entrou);
    EXPECT_TRUE(p.conta->sessao());
    EXPECT_EQ(p.linhas, std::vector<std::string>{"[conta] entrei mas nao consegui guardar a sessao: não consegui proteger a sessão"});
    const std::string token = p.conta->sessao()->refresh_token;
    for (const auto& f : std::filesystem::recursive_directory_iterator(pasta.caminho()))
      EXPECT_EQ(conteudo(f.path()).find(token), std::string::npos) << f.path();
    EXPECT_FALSE(std::filesystem::exists(pasta / "sessao.bin"));
    return;
  }
  std::vector<std::string> ambiente;
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("DBUS_SESSION_BUS_ADDRESS=")) ambiente.emplace_back(*e);
  ambiente.emplace_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nao/existe/barramento");
  ambiente.emplace_back("VOZELO_SEM_COFRE=1");
  std::vector<char*> envp;
  for (auto& s : ambiente) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string filtro = "--gtest_filter=SessaoProtegida.SemSecretServiceEntraSoNestaExecucaoSemGravarNada";
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  char* argv[] = {exe.data(), filtro.data(), nullptr};
  pid_t filho;
  ASSERT_EQ(posix_spawn(&filho, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int estado = 0;
  ASSERT_EQ(waitpid(filho, &estado, 0), filho);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
}

// A locked keyring is never unlocked from here (that would prompt): the kept file reads as signed out and
// stays, the log says why, and when the user has unlocked the keyring the page's next question about the
// account opens it; a sign-in while locked holds for the run without a file. Locking is the keyring daemon's
// state, so this runs in a fresh copy of this binary with a bus, a keyring and folders of its own.
TEST(SessaoProtegida, ChaveiroTrancadoNaoPedeSenhaNemGravaNada) {
  if (std::getenv("VOZELO_CHAVEIRO_PROPRIO")) {
    teste::ServidorDeTeste servidor;
    teste::PastaTemporaria pasta;
    servidor.criar_usuario("ana@exemplo.com", "senha-da-ana");
    {
      Programa p(servidor, pasta.caminho());
      ASSERT_TRUE(conta_entrar_senha(*p.conta, "ana@exemplo.com", "senha-da-ana"));
      ASSERT_TRUE(p.linhas.empty());
    }
    const std::string antes = conteudo(pasta / "sessao.bin");
    ASSERT_FALSE(antes.empty());
    const auto trancar = [] {
      return std::system("gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets "
                         "--method org.freedesktop.Secret.Service.Lock \"[objectpath '/org/freedesktop/secrets/collection/login']\" "
                         ">/dev/null");
    };
    const std::string trancado =
        "[conta] a sessao guardada nao abriu: o chaveiro está trancado; tento de novo quando o painel pedir a conta";
    const auto entrou = [](Conta& c) { return base::json::compacto(*comandos::conta_estado(c)).starts_with(R"({"entrou":true)"); };
    ASSERT_EQ(trancar(), 0);
    {
      Programa partida(servidor, pasta.caminho());
      EXPECT_FALSE(partida.conta->sessao());
      EXPECT_EQ(partida.linhas, std::vector<std::string>{trancado});
      EXPECT_FALSE(entrou(*partida.conta));  // still locked: the page shows the sign-in
      // The user unlocks the keyring with its password, as the desktop's prompt would (python3-dbus, as the
      // stand-in media player).
      ASSERT_EQ(std::system(
                    "/usr/bin/python3 -c \"import dbus; b = dbus.SessionBus(); "
                    "s = b.get_object('org.freedesktop.secrets', '/org/freedesktop/secrets'); "
                    "_, sessao = dbus.Interface(s, 'org.freedesktop.Secret.Service').OpenSession('plain', dbus.String('', variant_level=1)); "
                    "dbus.Interface(s, 'org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface').UnlockWithMasterPassword("
                    "dbus.ObjectPath('/org/freedesktop/secrets/collection/login'), "
                    "(sessao, dbus.ByteArray(b''), dbus.ByteArray(b'vozelo-teste'), 'text/plain'))\""),
                0);
      EXPECT_TRUE(entrou(*partida.conta));
      EXPECT_EQ(partida.linhas, (std::vector<std::string>{trancado, "[conta] a sessao guardada abriu na nova tentativa"}));
    }
    ASSERT_EQ(trancar(), 0);
    Programa depois(servidor, pasta.caminho());
    EXPECT_FALSE(depois.conta->sessao());
    EXPECT_EQ(conteudo(pasta / "sessao.bin"), antes);
    auto r = conta_entrar_senha(*depois.conta, "ana@exemplo.com", "senha-da-ana");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->entrou);
    EXPECT_EQ(depois.linhas,
              (std::vector<std::string>{trancado, "[conta] entrei mas nao consegui guardar a sessao: não consegui proteger a sessão"}));
    EXPECT_FALSE(std::filesystem::exists(pasta / "sessao.bin"));
    return;
  }
  if (std::system("command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null") != 0)
    GTEST_SKIP() << "sem dbus-run-session ou gnome-keyring";
  teste::PastaTemporaria proprio;
  std::filesystem::create_directories(proprio / "run");
  std::filesystem::permissions(proprio / "run", std::filesystem::perms::owner_all);
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string comando =
      "env -u GNOME_KEYRING_CONTROL VOZELO_CHAVEIRO_PROPRIO=1 XDG_RUNTIME_DIR='" + (proprio / "run").string() +
      "' XDG_DATA_HOME='" + (proprio / "dados").string() +
      "' dbus-run-session -- sh -c 'eval \"$(printf vozelo-teste | gnome-keyring-daemon --unlock --components=secrets)\" "
      ">/dev/null; exec \"$0\" --gtest_filter=SessaoProtegida.ChaveiroTrancadoNaoPedeSenhaNemGravaNada' '" + exe + "'";
  EXPECT_EQ(std::system(comando.c_str()), 0);
}

}  // namespace
}  // namespace vozelo::conta
