// token_valido and the renewal against the stand-in.
#include <gtest/gtest.h>

#include <thread>

#include "ambiente.hpp"
#include "apoio/porta_recusada.hpp"
#include "conta/entrada.hpp"
#include "conta/token.hpp"

namespace vozelo::conta {
namespace {

using namespace std::chrono_literals;
using teste::AmbienteDoBackend;
constexpr const char* kRenovar = "/auth/v1/token?grant_type=refresh_token";

// One side of the limit: with 121 seconds left the stored token comes back as it is, and the empty
// journal proves that the server was not asked.
TEST(TokenValido, MaisDe120SegundosDevolveOGuardadoSemPedido) {
  AmbienteDoBackend a;
  const Sessao s = a.entrar_como("ana@exemplo.com", 121);
  EXPECT_EQ(token_valido(*a.conta), s.access_token);
  EXPECT_TRUE(a.servidor.diario().empty());
}

// The other side of the limit: exactly 120 seconds left already renews. Both tokens must change,
// since the refresh token is spent by its use, while the e-mail and the user id stay those of the
// sign-in.
TEST(TokenValido, Exatamente120SegundosRenovaComOCorpoEOsCabecalhosDaChamada) {
  AmbienteDoBackend a;
  a.servidor.definir_expires_in(3600);
  const Sessao s = a.entrar_como("ana@exemplo.com", 120);
  auto t = token_valido(*a.conta);
  ASSERT_TRUE(t);
  EXPECT_NE(*t, s.access_token);
  const auto d = a.servidor.pedidos_a("POST", kRenovar);
  ASSERT_EQ(d.size(), 1u);
  // Compared as whole text, so an extra member or a space in the body fails the test too.
  EXPECT_EQ(d[0].corpo, R"({"refresh_token":")" + s.refresh_token + R"("})");
  EXPECT_EQ(*d[0].cabecalho("apikey"), a.servidor.chave());
  EXPECT_EQ(*d[0].cabecalho("content-type"), "application/json");
  // The renewal carries only the publishable key; the expiring access token must not go along as a
  // bearer.
  EXPECT_EQ(d[0].cabecalho("authorization"), nullptr);
  const auto nova = a.conta->sessao();
  EXPECT_EQ(nova->access_token, *t);
  EXPECT_NE(nova->refresh_token, s.refresh_token);
  EXPECT_EQ(nova->expira_em, a.agora_s() + 3600);
  EXPECT_EQ(nova->email, "ana@exemplo.com");
  EXPECT_EQ(nova->user_id, s.user_id);
  // The file must hold the same session as memory. If it kept the old one, the next start would
  // present a refresh token that was already used, which the server refuses.
  EXPECT_EQ(carregar_sessao(a.pasta / "dados", *a.protecao), nova);
  EXPECT_TRUE(a.log().empty());
  EXPECT_TRUE(a.emitidos().empty());
}

// The expiry is 100000 seconds away, so the empty access token is the only thing that can cause
// this renewal.
TEST(TokenValido, TokenDeAcessoVazioRenovaJa) {
  AmbienteDoBackend a;
  Sessao s = a.entrar_como("ana@exemplo.com", 100000);
  s.access_token.clear();
  (void)a.conta->entrar(s);
  EXPECT_TRUE(token_valido(*a.conta));
  EXPECT_EQ(a.servidor.pedidos_a("POST", kRenovar).size(), 1u);
}

// The programmed reply has no user in it, so the e-mail and the id can only come from the session
// being renewed. The expiry is counted from now: a reply of 60 gives agora_s() + 60.
TEST(TokenValido, RespostaSemUsuarioMantemEmailEId) {
  AmbienteDoBackend a;
  const Sessao s = a.entrar_como("ana@exemplo.com", 0);
  a.servidor.programar("POST", kRenovar, {200, R"({"access_token":"n","refresh_token":"m","expires_in":60})"}, 1);
  EXPECT_EQ(token_valido(*a.conta), "n");
  EXPECT_EQ(a.conta->sessao(), (Sessao{"n", "m", a.agora_s() + 60, s.email, s.user_id}));
}

// Being signed out is an ordinary state, not a failure: the caller gets an empty result and
// nothing is journalled, logged or emitted.
TEST(TokenValido, SemSessaoNadaAconteceNemPedidoNemLogNemEvento) {
  AmbienteDoBackend a;
  EXPECT_FALSE(token_valido(*a.conta));
  EXPECT_TRUE(a.servidor.diario().empty());
  EXPECT_TRUE(a.log().empty());
  EXPECT_TRUE(a.emitidos().empty());
}

// Without a refresh token there is nothing to send, so the session ends at once, locally: memory,
// quota and file are cleared and one event tells the interface.
TEST(TokenValido, RefreshTokenVazioEncerraSemPedido) {
  AmbienteDoBackend a;
  Sessao s = a.entrar_como("ana@exemplo.com", 0);
  s.refresh_token.clear();
  (void)a.conta->entrar(s);
  // Set only so that its removal can be seen below.
  a.conta->trocar_cota(nuvem::Cota{});
  EXPECT_FALSE(token_valido(*a.conta));
  EXPECT_TRUE(a.servidor.diario().empty());
  EXPECT_EQ(a.log(), std::vector<std::string>{"[conta] nao consegui renovar a sessao: Sessão sem refresh token."});
  EXPECT_FALSE(a.conta->sessao());
  EXPECT_FALSE(a.conta->cota());  // signed out: the previous account's quota goes with it
  EXPECT_FALSE(a.tem_arquivo_de_sessao());
  EXPECT_EQ(a.emitidos(), (std::vector<std::pair<std::string, std::string>>{{"vozelo:conta", "null"}}));
}

// A 400 that refuses the refresh token is final, unlike the passing failures tested further down:
// trying again could not help, so the session is dropped. The log shows the program's own sentence
// for the error code, not the server's "x".
TEST(TokenValido, RecusaDoRefreshTokenEncerraASessao) {
  AmbienteDoBackend a;
  a.entrar_como("ana@exemplo.com", 0);
  a.servidor.programar("POST", kRenovar, {400, R"({"error_code":"invalid_credentials","msg":"x"})"}, 1);
  nuvem::Cota cota;
  cota.usadas = 3;
  a.conta->trocar_cota(cota);
  // pedir_token rather than token_valido, because it also says why there is no token; `adiada`
  // tells a postponed renewal from a lost session.
  const auto sem = pedir_token(*a.conta);
  ASSERT_FALSE(sem);
  EXPECT_FALSE(sem.error().adiada);  // gone: the caller asks for a sign-in
  EXPECT_FALSE(a.conta->sessao());
  EXPECT_FALSE(a.tem_arquivo_de_sessao());
  // The account status answers signed out with no quota, as after `conta_sair`.
  const EstadoDaConta estado = estado_da_conta(*a.conta);
  EXPECT_FALSE(estado.entrou);
  EXPECT_FALSE(estado.cota);
  EXPECT_FALSE(a.conta->cota());
  ASSERT_EQ(a.log().size(), 1u);
  EXPECT_EQ(a.log()[0], "[conta] nao consegui renovar a sessao: E-mail ou senha não batem.");
  EXPECT_EQ(a.emitidos().size(), 1u);
}

TEST(TokenValido, RefreshTokenReusadoERecusadoPeloSubstituto) {
  AmbienteDoBackend a;
  const Sessao velha = a.entrar_como("ana@exemplo.com", 0);
  ASSERT_TRUE(token_valido(*a.conta));
  (void)a.conta->entrar(velha);  // as if an old copy of the session came back
  EXPECT_FALSE(token_valido(*a.conta));
  EXPECT_FALSE(a.conta->sessao());
  EXPECT_EQ(a.servidor.pedidos_a("POST", kRenovar).back().status, 400);
}

// The slow reply keeps the first renewal in flight while the other threads arrive, and they must
// share its result. Had each sent its own request, the second would have presented a spent refresh
// token and ended the session.
TEST(TokenValido, OitoChamadoresComTokenVencidoFazemUmaRenovacaoETodosRecebemOToken) {
  AmbienteDoBackend a;
  a.entrar_como("ana@exemplo.com", 0);
  a.servidor.programar("POST", kRenovar, {0, "", 300ms});  // slow, then the real rotation
  // Sized before the threads start: each one writes only its own element, so no lock is needed.
  std::vector<std::optional<std::string>> tokens(8);
  std::vector<std::thread> fios;
  for (int i = 0; i < 8; ++i) fios.emplace_back([&, i] { tokens[i] = token_valido(*a.conta); });
  for (auto& f : fios) f.join();
  EXPECT_EQ(a.servidor.pedidos_a("POST", kRenovar).size(), 1u);
  const auto sessao = a.conta->sessao();
  ASSERT_TRUE(sessao);
  for (const auto& t : tokens) EXPECT_EQ(t, sessao->access_token);
}

// Waits (without a time limit of its own) until a renewal is in flight.
void esperar_voo(Conta& c) {
  // Call it only after starting a thread whose renewal is slowed by a programmed delay. A renewal
  // that never starts, or that ends between two looks, leaves this loop running for good.
  for (;;) {
    {
      // Held only for the look and released before the yield, so that the renewing thread can take
      // the same lock.
      std::lock_guard t(c.trava_de_voo);
      if (c.voo_atual) return;
    }
    std::this_thread::yield();
  }
}

// A sign-out must win over a renewal that finishes after it: the late reply brings back neither
// the session nor its file.
TEST(TokenValido, SaidaDuranteRenovacaoLentaContinuaForaSemArquivo) {
  AmbienteDoBackend a;
  a.entrar_como("ana@exemplo.com", 0);
  a.servidor.programar("POST", kRenovar, {0, "", 400ms});
  // Starts with a value, so the empty result checked below can only have come from the call.
  std::optional<std::string> token = "ainda nao";
  std::thread fio([&] { token = token_valido(*a.conta); });
  // Without this wait the sign-out could run first; the thread would then find no session and send
  // no request, and the count of 1 below would fail.
  esperar_voo(*a.conta);
  conta_sair(*a.conta);
  fio.join();
  EXPECT_FALSE(token);
  EXPECT_FALSE(a.conta->sessao());
  EXPECT_FALSE(a.tem_arquivo_de_sessao());
  EXPECT_EQ(a.servidor.pedidos_a("POST", kRenovar).size(), 1u);
}

// The same race with a new sign-in instead of a sign-out: the reply for Ana comes when Bia is
// already in, and must overwrite her neither in memory nor on disk.
TEST(TokenValido, NovaEntradaDuranteRenovacaoLentaVence) {
  AmbienteDoBackend a;
  a.entrar_como("ana@exemplo.com", 0);
  a.servidor.programar("POST", kRenovar, {0, "", 400ms});
  std::thread fio([&] { (void)token_valido(*a.conta); });
  esperar_voo(*a.conta);
  const Sessao outra{"outro-acesso", "outro-renova", a.agora_s() + 3600, "bia@exemplo.com", "u-2"};
  (void)a.conta->entrar(outra);
  fio.join();
  EXPECT_EQ(a.conta->sessao(), outra);
  EXPECT_EQ(carregar_sessao(a.pasta / "dados", *a.protecao), outra);
}

// These failures say nothing about the refresh token itself, so the session, its file and the
// interface stay as they were and the renewal is only postponed.
TEST(TokenValido, FalhasPassageirasMantemASessao) {
  struct Caso {
    const char* nome;
    teste::RespostaProgramada r;
  };
  teste::RespostaProgramada caiu;
  caiu.derrubar = true;
  // The unreadable 2xx lacks the refresh token and the expiry. It counts as a passing failure, not
  // as a refusal.
  const Caso casos[] = {
      {"503", {503, R"({"msg":"indisponivel"})"}},
      {"500 vazio", {500, ""}},
      {"429", {429, R"({"msg":"rate limit"})"}},
      {"2xx ilegivel", {200, R"({"access_token":"a"})"}},
      {"conexao derrubada", caiu},
  };
  for (const auto& c : casos) {
    // A new environment per case, so the single log line expected below belongs to this case
    // alone.
    AmbienteDoBackend a;
    const Sessao s = a.entrar_como("ana@exemplo.com", 0);
    a.servidor.programar("POST", kRenovar, c.r, 1);
    const auto sem = pedir_token(*a.conta);
    ASSERT_FALSE(sem) << c.nome;
    EXPECT_TRUE(sem.error().adiada) << c.nome;  // the caller is told the session is only out of reach
    EXPECT_TRUE(sem.error().texto.starts_with("sem conexão")) << sem.error().texto;
    EXPECT_EQ(a.conta->sessao(), s) << c.nome;
    EXPECT_TRUE(a.tem_arquivo_de_sessao()) << c.nome;
    EXPECT_TRUE(a.emitidos().empty()) << c.nome;
    ASSERT_EQ(a.log().size(), 1u) << c.nome;
    EXPECT_TRUE(a.log()[0].starts_with("[conta] nao consegui renovar a sessao agora, ela continua: ")) << a.log()[0];
    // The next call tries again and succeeds.
    EXPECT_TRUE(token_valido(*a.conta)) << c.nome;
  }
}

TEST(TokenValido, TempoEsgotadoOuServidorForaMantemASessao) {
  {
    // The client gives up after 100 ms while the reply takes 2 s, so the renewal ends by its time
    // limit.
    AmbienteDoBackend a(100ms);
    const Sessao s = a.entrar_como("ana@exemplo.com", 0);
    a.servidor.programar("POST", kRenovar, {0, "", 2s}, 1);
    EXPECT_FALSE(token_valido(*a.conta));
    EXPECT_EQ(a.conta->sessao(), s);
    EXPECT_TRUE(a.log()[0].find("Sem conexão com o servidor (") != std::string::npos) << a.log()[0];
  }
  AmbienteDoBackend a;
  const teste::PortaRecusada fora;
  // A second account object over the same data folder, but pointed at an address where nobody
  // listens. The expiry of 0 in the session below forces it to try a renewal.
  Conta desligada(a.dependencias(std::chrono::seconds(5), fora.endereco()));
  const Sessao s{"a", "r", 0, "ana@exemplo.com", "u"};
  (void)desligada.entrar(s);
  const auto sem = pedir_token(desligada);
  ASSERT_FALSE(sem);
  EXPECT_TRUE(sem.error().adiada);
  EXPECT_TRUE(sem.error().texto.starts_with("sem conexão (")) << sem.error().texto;
  EXPECT_EQ(desligada.sessao(), s);
  EXPECT_TRUE(a.tem_arquivo_de_sessao());
}

// A failed save does not cost the caller the token: the renewal itself worked, so the token is
// returned and the failure is only logged.
TEST(TokenValido, FalhaAoGravarASessaoRenovadaVaiProLog) {
  AmbienteDoBackend a;
  a.entrar_como("ana@exemplo.com", 0);
  // Switched on after the sign-in, so that the sign-in can still save its session and only the
  // renewed one fails.
  a.protecao->falhar_ao_proteger = true;
  EXPECT_TRUE(token_valido(*a.conta));
  EXPECT_EQ(a.log(), std::vector<std::string>{
                         "[conta] renovei a sessao mas nao consegui guarda-la: não consegui proteger a sessão"});
}

}  // namespace
}  // namespace vozelo::conta
