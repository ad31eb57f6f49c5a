// The account operations against the stand-in: requests on the wire, replies and their texts.
#include <gtest/gtest.h>

#include "ambiente.hpp"
#include "apoio/porta_recusada.hpp"
#include "conta/comandos.hpp"
#include "conta/entrada.hpp"

namespace vozelo::conta {
namespace {

using teste::AmbienteDoBackend;
using teste::PedidoRecebido;

// Gives the account tests one string per outcome: the state as compact JSON, or the error text
// behind "falha: ".
std::string estado_json(const std::expected<EstadoDaConta, std::string>& e) {
  return e ? base::json::texto_compacto(*e) : "falha: " + e.error();
}

// The shared shape of an authentication request on the wire.
void confere_autenticacao(const PedidoRecebido& p, const AmbienteDoBackend& a, bool com_bearer = false) {
  // A fatal assertion in a helper leaves the helper, not the calling test. It protects the
  // dereference on the next line.
  ASSERT_NE(p.cabecalho("apikey"), nullptr);
  EXPECT_EQ(*p.cabecalho("apikey"), a.servidor.chave());
  EXPECT_EQ(*p.cabecalho("content-type"), "application/json");
  // Compares presence with the expectation, so a bearer token on a request that should have none
  // fails as surely as a missing one.
  EXPECT_EQ(p.cabecalho("authorization") != nullptr, com_bearer) << p.alvo;
}

// Programs one refusal per row and reads the text that conta_recuperar returns. A known error_code
// wins over the message: in the first row the message says invalid, but otp_expired decides. Codes
// are case-sensitive, so "Invalid_Credentials" with 500 falls through to the server-error text.
// otp_disabled counts with 403 and not with 400.
TEST(TraduzirErroDeConta, OrdemDasRegras) {
  // Without a known code, a 400 message is searched ignoring case: "invalid" or "expired" is
  // tested before "email", so "Invalid EMAIL address" gives the wrong-code text. An empty msg
  // gives way to error_description. A null msg or trailing junk makes the whole body unusable,
  // even with otp_expired in it, and the general text follows.
  const struct {
    int status;
    const char* corpo;
    const char* texto;
    const char* log;  // nullptr: nothing logged
  } casos[] = {
      {400, R"({"error_code":"otp_expired","msg":"Email link is invalid"})", "Esse código já venceu. Peça um novo.", nullptr},
      {422, R"({"error_code":"email_exists"})", "Já existe conta com esse e-mail. Entra com a sua senha.", nullptr},
      {422, R"({"error_code":"user_already_exists"})", "Já existe conta com esse e-mail. Entra com a sua senha.", nullptr},
      {422, R"({"error_code":"weak_password"})", "Senha fraca. Use pelo menos 8 caracteres.", nullptr},
      {422, R"({"error_code":"same_password"})", "Essa é a senha que você já usa. Escolhe outra.", nullptr},
      {422, R"({"error_code":"signup_disabled"})", "Cadastro está fechado no momento.", nullptr},
      {400, R"({"error_code":"invalid_credentials"})", "E-mail ou senha não batem.", nullptr},
      {400, R"({"error_code":"email_not_confirmed"})", "Esse e-mail ainda não foi confirmado.", nullptr},
      {429, R"({"error_code":"over_email_send_rate_limit"})", "Muitos e-mails seguidos. Espera um minuto e tenta de novo.", nullptr},
      {500, R"({"error_code":"Invalid_Credentials"})", "O servidor tropeçou aqui. Tenta de novo em instantes.", nullptr},
      {400, R"({"msg":"Invalid EMAIL address"})", "Código errado ou vencido. Confere o e-mail e tenta de novo.", nullptr},
      {400, R"({"msg":"Token has EXPIRED"})", "Código errado ou vencido. Confere o e-mail e tenta de novo.", nullptr},
      {400, R"({"msg":"","error_description":"invalid grant"})", "Código errado ou vencido. Confere o e-mail e tenta de novo.", nullptr},
      {400, R"({"message":"Email address looks odd"})", "Esse e-mail não parece válido.", nullptr},
      {400, R"({"msg":"nada a ver"})", "Não consegui completar isso agora. Tenta de novo em instantes.", "[conta] erro 400 do servidor: nada a ver"},
      {403, R"({"error_code":"otp_disabled","msg":"x"})", "Entrada por código está desligada no projeto.", nullptr},
      {400, R"({"error_code":"otp_disabled","msg":"desligado"})", "Não consegui completar isso agora. Tenta de novo em instantes.", "[conta] erro 400 do servidor: desligado"},
      {403, R"({"msg":"proibido"})", "Não consegui completar isso agora. Tenta de novo em instantes.", "[conta] erro 403 do servidor: proibido"},
      {429, "", "Muitas tentativas seguidas. Espera um pouco.", nullptr},
      {422, R"({"error_code":"unexpected_failure","msg":"Error sending confirmation mail"})",
       "Não consegui te mandar o e-mail agora. Tenta de novo daqui a pouco; se continuar assim, me chama.", nullptr},
      {422, R"({"error_code":"unexpected_failure","msg":"boom"})", "Não consegui completar isso agora. Tenta de novo em instantes.", "[conta] erro 422 do servidor: boom"},
      {500, R"({"msg":"Error sending magic link"})",
       "Não consegui te mandar o e-mail agora. Tenta de novo daqui a pouco; se continuar assim, me chama.", nullptr},
      {500, "", "O servidor tropeçou aqui. Tenta de novo em instantes.", nullptr},
      {503, R"({"message":"down"})", "O servidor tropeçou aqui. Tenta de novo em instantes.", nullptr},
      {418, "", "Não consegui completar isso agora. Tenta de novo em instantes.", nullptr},
      {418, R"({"message":"sou um bule\n"})", "Não consegui completar isso agora. Tenta de novo em instantes.", "[conta] erro 418 do servidor: sou um bule\\n"},
      {400, R"({"error_code":"otp_expired","msg":null})", "Não consegui completar isso agora. Tenta de novo em instantes.", nullptr},
      {400, R"({"msg":"Invalid"} x)", "Não consegui completar isso agora. Tenta de novo em instantes.", nullptr},
      {400, "<html>Invalid</html>", "Não consegui completar isso agora. Tenta de novo em instantes.", nullptr},
  };
  for (const auto& c : casos) {
    AmbienteDoBackend a;
    a.servidor.programar("POST", "/auth/v1/recover", {c.status, c.corpo});
    auto r = conta_recuperar(*a.conta, "ana@exemplo.com");
    ASSERT_FALSE(r) << c.corpo;
    EXPECT_EQ(r.error(), c.texto) << c.status << " " << c.corpo;
    // A log line is expected where the user gets the general text and the server sent a readable
    // message, so that the cause isn't lost. A line break in that message is logged as backslash
    // and n, which keeps the entry on one line.
    EXPECT_EQ(a.log(), c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{}) << c.corpo;
  }
}

// Seven account calls produce eight authentication requests, because setting a new password takes
// two: a recovery verify and then the PUT. Most steps depend on the one before, since the codes
// come from the server's last mail to that address.
TEST(ContaNoFio, CadaChamadaDeAutenticacaoComMetodoCaminhoCabecalhosECorpo) {
  AmbienteDoBackend a;
  const std::string email = "ana@exemplo.com";
  a.servidor.criar_usuario(email, "senha-antiga-1");

  // The address goes out trimmed and in lower case, which is also the form under which the code is
  // looked up on the next line.
  ASSERT_TRUE(conta_pedir_codigo(*a.conta, "  Ana@Exemplo.com "));
  const std::string codigo = *a.servidor.ultimo_codigo(email);
  // Types the code in two groups, such as "123 456"; the expected verify body holds it without the
  // blank.
  ASSERT_TRUE(conta_entrar(*a.conta, email, codigo.substr(0, 3) + " " + codigo.substr(3)));
  ASSERT_TRUE(conta_entrar_senha(*a.conta, "ANA@exemplo.com", "senha-antiga-1"));
  ASSERT_TRUE(conta_recuperar(*a.conta, email));
  // Read after the recovery request, since the earlier sign-in code belongs to the same address
  // and is no longer the last one.
  const std::string recuperacao = *a.servidor.ultimo_codigo(email);
  ASSERT_TRUE(conta_nova_senha(*a.conta, email, recuperacao, "senha-nova-123"));
  EXPECT_EQ(a.servidor.senha_de(email), "senha-nova-123");
  // The third argument leaves bia unconfirmed, the state in which a confirmation can be sent
  // again.
  a.servidor.criar_usuario("bia@exemplo.com", "", false);
  ASSERT_TRUE(conta_reenviar_confirmacao(*a.conta, "bia@exemplo.com"));
  ASSERT_TRUE(conta_cadastrar(*a.conta, "cai@exemplo.com", "12345678"));

  const auto d = a.servidor.diario();
  std::vector<std::tuple<std::string, std::string, std::string>> vistos;
  // A completed sign-in also reads the quota, so the journal holds other requests. They are
  // skipped to keep this list to the authentication paths.
  for (const auto& p : d)
    if (p.caminho.starts_with("/auth/")) {
      vistos.emplace_back(p.metodo, p.alvo, p.corpo);
      // The PUT is the one request here made on behalf of a session, so it alone must carry a
      // bearer token.
      confere_autenticacao(p, a, p.metodo == "PUT");
    }
  const std::vector<std::tuple<std::string, std::string, std::string>> esperados = {
      {"POST", "/auth/v1/otp", R"({"email":"ana@exemplo.com","create_user":true})"},
      {"POST", "/auth/v1/verify", R"({"type":"email","email":"ana@exemplo.com","token":")" + codigo + R"("})"},
      {"POST", "/auth/v1/token?grant_type=password", R"({"email":"ana@exemplo.com","password":"senha-antiga-1"})"},
      {"POST", "/auth/v1/recover", R"({"email":"ana@exemplo.com"})"},
      {"POST", "/auth/v1/verify", R"({"type":"recovery","email":"ana@exemplo.com","token":")" + recuperacao + R"("})"},
      {"PUT", "/auth/v1/user", R"({"password":"senha-nova-123"})"},
      {"POST", "/auth/v1/resend", R"({"type":"signup","email":"bia@exemplo.com"})"},
      {"POST", "/auth/v1/signup", R"({"email":"cai@exemplo.com","password":"12345678"})"},
  };
  EXPECT_EQ(vistos, esperados);
  // The password change carries the recovery session's token.
  for (const auto& p : d) {
    if (p.metodo == "PUT") {
      EXPECT_TRUE(p.cabecalho("authorization")->starts_with("Bearer acesso-"));
    }
  }
}

// Follows one account from sign-up to sign-out: pending, confirmed, signed in, signed out. The
// JSON after each step is what the page would get, and the session file must exist exactly while
// somebody is signed in.
TEST(ContaNoFio, CadastroConfirmacaoEntradaESaida) {
  AmbienteDoBackend a;
  a.servidor.definir_cota(R"({"usadas":7,"proximo_bloqueado":false,"teto":100})");
  // Eight accented letters meet the minimum length, which counts characters. The pending state
  // returns the address as typed, leading blank and capitals included, while the server knows it
  // in normal form.
  auto pendente = comandos::conta_cadastrar(*a.conta, " Novo@Exemplo.com", "çãõéíóúâ");
  ASSERT_TRUE(pendente) << pendente.error();
  EXPECT_EQ(base::json::compacto(*pendente), R"({"entrou":false,"email":" Novo@Exemplo.com","cota":null,"confirmar":true})");
  EXPECT_FALSE(a.conta->sessao());
  EXPECT_FALSE(a.tem_arquivo_de_sessao());

  const std::string codigo = *a.servidor.ultimo_codigo("novo@exemplo.com");
  // The label before the code is dropped along with its letters. The signed-in state then takes
  // its e-mail from the session, in lower case, instead of echoing the input.
  auto entrou = comandos::conta_confirmar_email(*a.conta, " Novo@Exemplo.com", "código: " + codigo);
  ASSERT_TRUE(entrou) << entrou.error();
  EXPECT_EQ(base::json::compacto(*entrou),
            R"({"entrou":true,"email":"novo@exemplo.com","cota":{"teto":100,"usadas":7,"restantes":null,"reinicia_em":null,"aviso":null,"motivo":null,"proximo_bloqueado":false,"sem_limpeza":false,"teto_duro":null,"admin":false},"confirmar":false})");
  EXPECT_TRUE(a.tem_arquivo_de_sessao());
  // One sign-in starts one synchronisation, one quota read and one quota event. A second of any of
  // these would mean that the completion steps ran twice.
  EXPECT_EQ(a.sincronizacoes.load(), 1);
  EXPECT_EQ(a.servidor.pedidos_a("GET", "/functions/v1/transcrever").size(), 1u);
  ASSERT_EQ(a.emitidos().size(), 1u);
  EXPECT_EQ(a.emitidos()[0].first, "vozelo:cota");

  // Counted before the sign-out, so that an extra request is noticed.
  const auto antes = a.servidor.diario().size();
  EXPECT_EQ(base::json::compacto(*comandos::conta_sair(*a.conta)), R"({"entrou":false,"email":"","cota":null,"confirmar":false})");
  EXPECT_EQ(a.servidor.diario().size(), antes);  // the server is not told
  EXPECT_FALSE(a.tem_arquivo_de_sessao());
  EXPECT_EQ(base::json::compacto(*comandos::conta_estado(*a.conta)), R"({"entrou":false,"email":"","cota":null,"confirmar":false})");
  // Signing out with no session is accepted and gives the same empty state.
  EXPECT_EQ(base::json::compacto(*comandos::conta_sair(*a.conta)), R"({"entrou":false,"email":"","cota":null,"confirmar":false})");
}

// A right password on an unconfirmed address is not an error: the confirmation mail is sent again
// and the result asks for the code, with the address as typed.
TEST(ContaNoFio, EntradaComEmailNaoConfirmadoReenviaEPedeConfirmacao) {
  AmbienteDoBackend a;
  a.servidor.criar_usuario("bia@exemplo.com", "senha-da-bia", false);
  auto r = conta_entrar_senha(*a.conta, "Bia@Exemplo.com", "senha-da-bia");
  EXPECT_EQ(estado_json(r), R"({"entrou":false,"email":"Bia@Exemplo.com","cota":null,"confirmar":true})");
  EXPECT_EQ(a.servidor.pedidos_a("POST", "/auth/v1/resend").size(), 1u);

  // The resend now fails. That must not block the user, who may still have the first mail, so the
  // state is unchanged and the reason goes to the log.
  a.servidor.programar("POST", "/auth/v1/resend", {429, R"({"msg":"slow down"})"});
  r = conta_entrar_senha(*a.conta, "bia@exemplo.com", "senha-da-bia");
  EXPECT_EQ(estado_json(r), R"({"entrou":false,"email":"bia@exemplo.com","cota":null,"confirmar":true})");
  EXPECT_EQ(a.log(), std::vector<std::string>{
                         "[conta] reenvio da confirmacao na entrada: Muitas tentativas seguidas. Espera um pouco."});

  // The unconfirmed case is recognised by its error_code, not by the message. This reply has words
  // alone, so the general rules apply, and "Email" in the text leads to the invalid-address
  // message.
  a.servidor.programar("POST", "/auth/v1/token?grant_type=password", {400, R"({"msg":"Email not confirmed"})"});
  EXPECT_EQ(estado_json(conta_entrar_senha(*a.conta, "bia@exemplo.com", "x")),
            "falha: Esse e-mail não parece válido.");
}

// Bad input is refused before any request, and the table fixes which complaint comes first when
// several apply. The calls run while the array is being built, all on the same account.
TEST(ContaNoFio, ConferenciasLocaisAntesDeQualquerPedido) {
  AmbienteDoBackend a;
  // Sign-in checks the address before the password or the code. conta_nova_senha checks the
  // password length first: with all three arguments bad, its text is the one about 8 characters. A
  // code needs exactly six ASCII digits: "12-34" has four, seven are not cut down to six, and
  // full-width digits don't count.
  const struct {
    std::expected<EstadoDaConta, std::string> r;
    const char* texto;
  } casos[] = {
      {conta_entrar_senha(*a.conta, "invalido", ""), "Digite um e-mail válido."},
      {conta_entrar_senha(*a.conta, "ana@exemplo.com", ""), "Digite a senha."},
      {conta_cadastrar(*a.conta, "ana@exemplo.com", "1234567"), "A senha precisa ter pelo menos 8 caracteres."},
      {conta_cadastrar(*a.conta, "a@bc", "12345678"), "Digite um e-mail válido."},
      {conta_entrar(*a.conta, "invalido", "12345"), "Digite um e-mail válido."},
      {conta_entrar(*a.conta, "ana@exemplo.com", "12345"), "O código tem 6 números."},
      {conta_entrar(*a.conta, "ana@exemplo.com", "1234567"), "O código tem 6 números."},
      {conta_entrar(*a.conta, "ana@exemplo.com", "１２３４５６"), "O código tem 6 números."},
      {conta_confirmar_email(*a.conta, "ana@exemplo.com", "12-34"), "O código tem 6 números."},
      {conta_nova_senha(*a.conta, "invalido", "1", "1234567"), "A senha precisa ter pelo menos 8 caracteres."},
      {conta_nova_senha(*a.conta, "invalido", "123456", "12345678"), "Digite um e-mail válido."},
  };
  for (const auto& c : casos) EXPECT_EQ(estado_json(c.r), std::string("falha: ") + c.texto);
  EXPECT_EQ(conta_pedir_codigo(*a.conta, "x@y").error(), "Digite um e-mail válido.");
  EXPECT_EQ(conta_recuperar(*a.conta, "").error(), "Digite um e-mail válido.");
  EXPECT_EQ(conta_reenviar_confirmacao(*a.conta, "semarroba").error(), "Digite um e-mail válido.");
  // Has to come before the two calls below, which do reach the server.
  EXPECT_TRUE(a.servidor.diario().empty());

  // A password of one blank is sent; eight characters in more than eight bytes pass.
  (void)conta_entrar_senha(*a.conta, "ana@exemplo.com", " ");
  (void)conta_cadastrar(*a.conta, "ana@exemplo.com", "áéíóúãõç");
  const auto d = a.servidor.diario();
  // Two requests show that both calls passed the local checks. The password of one blank is sent
  // untrimmed.
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].corpo, R"({"email":"ana@exemplo.com","password":" "})");
  EXPECT_EQ(d[1].corpo, R"({"email":"ana@exemplo.com","password":"áéíóúãõç"})");
}

// Non-digits are removed wherever they stand, so all three inputs reduce to 123456. No such code
// was issued and the result is ignored; what matters is the body that went out.
TEST(ContaNoFio, CodigoDigitadoComEspacosHifenOuLetrasVaiSoComOsDigitos) {
  for (const char* digitado : {"123 456", "123-456", "1a2b3c4d5e6f"}) {
    AmbienteDoBackend a;
    (void)conta_entrar(*a.conta, "ana@exemplo.com", digitado);
    const auto d = a.servidor.pedidos_a("POST", "/auth/v1/verify");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].corpo, R"({"type":"email","email":"ana@exemplo.com","token":"123456"})") << digitado;
  }
}

// A 200 without a session is read as "confirm your e-mail" when it carries a user id. An empty
// access_token counts as no session, and an empty id as no id; with neither, the reply is reported
// as not understood.
TEST(ContaNoFio, RespostasDoCadastro) {
  const struct {
    int status;
    const char* corpo;
    const char* resultado;
  } casos[] = {
      {200, R"({"id":"u-1"})", R"({"entrou":false,"email":"ana@exemplo.com","cota":null,"confirmar":true})"},
      {200, R"({"access_token":"","refresh_token":"r","expires_in":5,"id":"u-1"})",
       R"({"entrou":false,"email":"ana@exemplo.com","cota":null,"confirmar":true})"},
      {200, "{}", "falha: O servidor respondeu de um jeito que não entendi. Tenta de novo em instantes."},
      {200, R"({"id":""})", "falha: O servidor respondeu de um jeito que não entendi. Tenta de novo em instantes."},
      {400, R"({"error_code":"email_not_confirmed"})", "falha: Esse e-mail ainda não foi confirmado."},
      {422, R"({"error_code":"user_already_exists"})", "falha: Já existe conta com esse e-mail. Entra com a sua senha."},
  };
  for (const auto& c : casos) {
    AmbienteDoBackend a;
    a.servidor.programar("POST", "/auth/v1/signup", {c.status, c.corpo});
    EXPECT_EQ(estado_json(conta_cadastrar(*a.conta, "ana@exemplo.com", "12345678")), c.resultado) << c.corpo;
    // email_not_confirmed is a plain error at sign-up. The automatic resend belongs to the
    // password sign-in, and no session may be saved on any of these paths.
    EXPECT_TRUE(a.servidor.pedidos_a("POST", "/auth/v1/resend").empty());
    EXPECT_FALSE(a.tem_arquivo_de_sessao());
  }
  AmbienteDoBackend a;
  // With automatic confirmation the server answers the sign-up with a full session, so the call
  // ends signed in and with the session stored.
  a.servidor.confirmar_automaticamente(true);
  auto r = conta_cadastrar(*a.conta, "ana@exemplo.com", "12345678");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->entrou);
  EXPECT_TRUE(a.tem_arquivo_de_sessao());
}

// A success status is not enough: a session without its refresh token is refused as a whole, and
// the message names the missing field. Nothing is kept in memory.
TEST(ContaNoFio, SessaoIlegivelNuma2xx) {
  AmbienteDoBackend a;
  a.servidor.programar("POST", "/auth/v1/verify", {200, R"({"access_token":"a","expires_in":1})"});
  auto r = conta_entrar(*a.conta, "ana@exemplo.com", "123456");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "O servidor respondeu de um jeito que não entendi (falta o campo `refresh_token`).");
  EXPECT_FALSE(a.conta->sessao());
}

// All seven calls that talk to the server share one text when the connection is refused. The
// arguments must pass the local checks, or a validation message would come back instead.
TEST(ContaNoFio, SemServidorTodaChamadaDizSemConexao) {
  AmbienteDoBackend a;
  // Declared before the account that uses its address, so it is destroyed after it.
  const teste::PortaRecusada fora;
  Conta c(a.dependencias(std::chrono::seconds(5), fora.endereco()));
  // error() may be called on a failed result alone, so each entry relies on the call having
  // failed.
  const std::string falhas[] = {
      conta_entrar_senha(c, "ana@exemplo.com", "x").error(), conta_cadastrar(c, "ana@exemplo.com", "12345678").error(),
      conta_entrar(c, "ana@exemplo.com", "123456").error(),  conta_pedir_codigo(c, "ana@exemplo.com").error(),
      conta_recuperar(c, "ana@exemplo.com").error(),         conta_reenviar_confirmacao(c, "ana@exemplo.com").error(),
      conta_nova_senha(c, "ana@exemplo.com", "123456", "12345678").error(),
  };
  for (const auto& f : falhas) EXPECT_EQ(f, "Sem conexão com o servidor (o endereço não atende).");
}

// Changing a password through recovery opens a temporary session. When either step is refused, the
// session already held must stay as it was, in memory and on disk.
TEST(ContaNoFio, RecuperacaoRecusadaNaoGuardaNada) {
  AmbienteDoBackend a;
  const Sessao antes = a.entrar_como("ana@exemplo.com");
  ASSERT_TRUE(conta_recuperar(*a.conta, "ana@exemplo.com"));
  const std::string codigo = *a.servidor.ultimo_codigo("ana@exemplo.com");

  EXPECT_EQ(conta_nova_senha(*a.conta, "ana@exemplo.com", "000000", "outra-senha").error(),
            "Esse código já venceu. Peça um novo.");
  // The verify failed, so the password change was never attempted.
  EXPECT_TRUE(a.servidor.pedidos_a("PUT", "/auth/v1/user").empty());

  // The right code still works after the wrong attempt. Verify succeeds and the PUT is refused,
  // because this is the password the account already has.
  EXPECT_EQ(conta_nova_senha(*a.conta, "ana@exemplo.com", codigo, "senha-forte-1").error(),
            "Essa é a senha que você já usa. Escolhe outra.");
  // The recovery session existed for a moment by now; equality with antes shows that it replaced
  // neither the live session nor the saved one.
  EXPECT_EQ(a.conta->sessao(), antes);
  EXPECT_EQ(carregar_sessao(a.pasta / "dados", *a.protecao), antes);

  // For this call the 2xx status is the whole answer, so a body that isn't JSON does no harm.
  a.servidor.programar("POST", "/auth/v1/recover", {200, "não é json"});
  EXPECT_TRUE(conta_recuperar(*a.conta, "ana@exemplo.com"));
}

// The quota is an extra to the sign-in: when its read fails, the user still gets in, with a null
// quota and one log line.
TEST(ContaNoFio, EntradaComServidorDaCotaForaAindaEntra) {
  AmbienteDoBackend a;
  a.servidor.criar_usuario("ana@exemplo.com", "senha-da-ana");
  a.servidor.programar("GET", "/functions/v1/transcrever", {503, ""});
  auto r = conta_entrar_senha(*a.conta, "ana@exemplo.com", "senha-da-ana");
  EXPECT_EQ(estado_json(r), R"({"entrou":true,"email":"ana@exemplo.com","cota":null,"confirmar":false})");
  EXPECT_EQ(a.log(), std::vector<std::string>{"[cota] nao consegui ler: o servidor recusou (503 Service Unavailable)"});
}

// The quota read of a sign-in fails: the same account signing in again keeps the quota known before; another
// account, or a sign-in after a sign-out, gets none (it was someone else's, or nobody's).
TEST(ContaNoFio, EntradaComACotaForaGuardaADaMesmaContaSo) {
  AmbienteDoBackend a;
  a.servidor.criar_usuario("ana@exemplo.com", "senha-da-ana");
  a.servidor.criar_usuario("bia@exemplo.com", "senha-da-bia");
  a.servidor.definir_cota(R"({"usadas":7,"proximo_bloqueado":false,"teto":100})");
  ASSERT_TRUE(conta_entrar_senha(*a.conta, "ana@exemplo.com", "senha-da-ana"));
  ASSERT_TRUE(a.conta->cota());
  // This reply has to last through all four sign-ins below. A read that worked would give bia the
  // same 7 and hide the difference under test.
  a.servidor.programar("GET", "/functions/v1/transcrever", {503, ""});
  // usadas is the count expected after the sign-in, with nullopt meaning that no quota may be
  // held.
  struct Caso {
    const char* quem;
    const char* senha;
    bool sair_antes;
    std::optional<int> usadas;
  };
  // The order matters. ana signs in twice over her own session and keeps 7, the second time with
  // other capitals and a trailing blank, which still name the same account. bia then gets none.
  // The last row signs her out first, so that not even the same address inherits the planted
  // quota.
  for (const Caso c : {Caso{"ana@exemplo.com", "senha-da-ana", false, 7}, Caso{"Ana@Exemplo.com ", "senha-da-ana", false, 7},
                       Caso{"bia@exemplo.com", "senha-da-bia", false, std::nullopt},
                       Caso{"bia@exemplo.com", "senha-da-bia", true, std::nullopt}}) {
    if (c.sair_antes) {
      (void)conta_sair(*a.conta);
      a.conta->trocar_cota(nuvem::Cota{});  // a quota that came in after the sign-out is nobody's
    }
    auto r = conta_entrar_senha(*a.conta, c.quem, c.senha);
    ASSERT_TRUE(r && r->entrou) << c.quem;
    EXPECT_EQ(r->cota ? std::optional<int>(static_cast<int>(r->cota->usadas)) : std::nullopt, c.usadas) << c.quem;
    // The returned state and the account must agree; a leftover held quota would otherwise surface
    // at the next conta_cota.
    EXPECT_EQ(a.conta->cota().has_value(), c.usadas.has_value()) << c.quem;
  }
}

// A sign-in over another session needs no sign-out first. Memory and file are checked apart,
// because a stale file would bring ana back at the next start.
TEST(ContaNoFio, NovaEntradaSubstituiASessaoGuardada) {
  AmbienteDoBackend a;
  a.entrar_como("ana@exemplo.com");
  a.servidor.criar_usuario("bia@exemplo.com", "senha-da-bia");
  ASSERT_TRUE(conta_entrar_senha(*a.conta, "bia@exemplo.com", "senha-da-bia"));
  EXPECT_EQ(a.conta->sessao()->email, "bia@exemplo.com");
  EXPECT_EQ(carregar_sessao(a.pasta / "dados", *a.protecao)->email, "bia@exemplo.com");
}

TEST(ContaNoFio, ProtecaoQueFalhaNaEntradaEntraSoNestaExecucao) {
  AmbienteDoBackend a;
  a.entrar_como("bia@exemplo.com");  // an earlier account's file, which must not come back
  ASSERT_TRUE(a.tem_arquivo_de_sessao());
  a.servidor.criar_usuario("ana@exemplo.com", "senha-da-ana");
  // Set after the first sign-in, whose save had to succeed for there to be an old file.
  a.protecao->falhar_ao_proteger = true;
  auto r = conta_entrar_senha(*a.conta, "ana@exemplo.com", "senha-da-ana");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->entrou);
  EXPECT_EQ(a.conta->sessao()->email, "ana@exemplo.com");
  // The new session couldn't be written and the old file is gone as well. The next start finds no
  // session, instead of signing in bia, who was replaced.
  EXPECT_FALSE(a.tem_arquivo_de_sessao());
  EXPECT_EQ(a.log(), std::vector<std::string>{"[conta] entrei mas nao consegui guardar a sessao: não consegui proteger a sessão"});
}

}  // namespace
}  // namespace vozelo::conta
