/*
 * Checks how a session is sealed into sessao.bin and read back, how an account recovers it, and
 * how server replies and typed e-mails become session data. The file tests save through
 * gravar_sessao or plant a sealed text themselves, then read with carregar_sessao, where a failure
 * means no session and an untouched file. Conta builds on this: carregar_do_arquivo tries at
 * start, and conta_estado may try again later. The last tests need no file and check plain
 * conversions. Each test makes its own folder, so only the constant kSessao is shared.
 */
#include <gtest/gtest.h>

#include "apoio/pasta_temporaria.hpp"
#include "conta/comandos.hpp"
#include "conta/conta.hpp"
#include "conta/respostas.hpp"
#include "conta/sessao.hpp"
#include "plataforma/teste/protecao_de_teste.hpp"

namespace vozelo::conta {
namespace {

const Sessao kSessao{"acesso-xyz", "renova-xyz", 1'700'000'100, "a@b.com", "u-1"};

TEST(ArquivoDeSessao, GravaSeladoELeDeVolta) {
  teste::PastaTemporaria pasta;
  plataforma::teste::ProtecaoDeTeste p;
  // Nothing here creates these two levels, so gravar_sessao has to make them.
  const auto dados = pasta / "nova" / "pasta";
  ASSERT_TRUE(gravar_sessao(dados, kSessao, p));
  const std::string bruto = pasta.ler(dados / "sessao.bin");
  EXPECT_EQ(bruto.find("acesso-xyz"), std::string::npos);
  EXPECT_EQ(bruto.find("renova-xyz"), std::string::npos);
  // The exact text fixes the key names and their order. A renamed key would leave sessions already
  // saved unreadable, since a missing field means no session.
  EXPECT_EQ(*p.desproteger(bruto),
            R"({"access_token":"acesso-xyz","refresh_token":"renova-xyz","expira_em":1700000100,"email":"a@b.com","user_id":"u-1"})");
  EXPECT_EQ(carregar_sessao(dados, p), kSessao);
}

TEST(ArquivoDeSessao, ProtecaoQueFalhaNaoEscreveNada) {
  teste::PastaTemporaria pasta;
  plataforma::teste::ProtecaoDeTeste p;
  p.falhar_ao_proteger = true;
  auto r = gravar_sessao(pasta.caminho(), kSessao, p);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "não consegui proteger a sessão");
  // Sealing must come before the file is opened for writing, or a failure would leave an empty or
  // partial one.
  EXPECT_FALSE(std::filesystem::exists(pasta / "sessao.bin"));
}

TEST(ArquivoDeSessao, QualquerFalhaNaLeituraENenhumaSessaoEOArquivoFica) {
  plataforma::teste::ProtecaoDeTeste p;
  const struct {
    // The text before sealing. Each row is sealed properly, so a refusal comes from the contents
    // and not from the seal.
    std::string claro;
    bool le;
  } casos[] = {
      {R"({"access_token":"a","refresh_token":"r","expira_em":1,"email":"e","user_id":"u","x":1})", true},
      {R"({"access_token":"a","refresh_token":"r","expira_em":1,"email":"e"})", false},
      {R"({"refresh_token":"r","expira_em":1,"email":"e","user_id":"u"})", false},
      {R"({"access_token":"a","refresh_token":"r","expira_em":"1","email":"e","user_id":"u"})", false},
      {R"({"access_token":"a","refresh_token":"","expira_em":1,"email":"e","user_id":"u"})", false},
      {R"({"access_token":"a","refresh_token":"r","expira_em":-1,"email":"e","user_id":"u"})", false},
      {R"(["a","r",1,"e","u"])", false},
      {"não é json", false},
  };
  for (const auto& c : casos) {
    teste::PastaTemporaria pasta;
    pasta.escrever(pasta / "sessao.bin", *p.proteger(c.claro));
    EXPECT_EQ(carregar_sessao(pasta.caminho(), p).has_value(), c.le) << c.claro;
    EXPECT_TRUE(std::filesystem::exists(pasta / "sessao.bin"));
  }
  teste::PastaTemporaria pasta;
  EXPECT_FALSE(carregar_sessao(pasta.caminho(), p));
  ASSERT_TRUE(gravar_sessao(pasta.caminho(), kSessao, p));
  // Built with a different value, this protection cannot open what p sealed.
  plataforma::teste::ProtecaoDeTeste outro_usuario(0x33);
  EXPECT_FALSE(carregar_sessao(pasta.caminho(), outro_usuario));
  EXPECT_TRUE(std::filesystem::exists(pasta / "sessao.bin"));
  apagar_sessao(pasta.caminho());
  // The second call finds no file and must pass quietly.
  apagar_sessao(pasta.caminho());
  EXPECT_FALSE(std::filesystem::exists(pasta / "sessao.bin"));
}

// A kept session the keyring could not open at start (locked, or not up yet) is logged with the reason and
// tried again when the page next asks for the account, before it shows the sign-in; while the keyring stays
// locked the page is told "signed out" and nothing more is logged. One sealed by another key is logged as
// final.
TEST(SessaoGuardada, ChaveiroTrancadoNaPartidaAbreQuandoOPainelPedeAConta) {
  struct Caso {
    const char* nome;
    // Chooses the kind of failure. When true, the file has the right seal and opening fails only
    // while the flag is set; when false, it was sealed by outra, so clearing the flag changes
    // nothing.
    bool passageira;
    std::string linha;
  };
  const Caso casos[] = {
      {"trancado", true,
       "[conta] a sessao guardada nao abriu: cofre indisponível; tento de novo quando o painel pedir a conta"},
      {"outra chave", false, "[conta] a sessao guardada nao abriu: selo de outra chave; sigo sem conta"},
  };
  // Asks as the page does, through conta_estado, which itself retries the kept file. A call can
  // therefore change the account, so the number and place of these calls matter.
  const auto entrou = [](Conta& c) {
    auto e = comandos::conta_estado(c);
    const base::json::Valor* v = e ? e->membro("entrou") : nullptr;
    return v && v->booleano() && *v->booleano();
  };
  for (const Caso& c : casos) {
    teste::PastaTemporaria pasta;
    auto protecao = std::make_shared<plataforma::teste::ProtecaoDeTeste>();
    plataforma::teste::ProtecaoDeTeste outra(0x33);
    ASSERT_TRUE(gravar_sessao(pasta.caminho(), kSessao, c.passageira ? *protecao : outra));
    protecao->falhar_ao_desproteger = c.passageira;
    std::vector<std::string> linhas;
    int reaberturas = 0;
    Dependencias d;
    d.pasta_de_dados = pasta.caminho();
    d.protecao = protecao;
    // The lambdas hold references to linhas and reaberturas, which are declared before conta and
    // so outlive it.
    d.diario = [&](std::string_view l) { linhas.emplace_back(l); };
    d.depois_de_reabrir = [&] { ++reaberturas; };
    Conta conta(std::move(d));

    conta.carregar_do_arquivo();
    EXPECT_FALSE(conta.sessao()) << c.nome;
    EXPECT_EQ(linhas, std::vector<std::string>{c.linha}) << c.nome;
    EXPECT_FALSE(entrou(conta)) << c.nome;  // still locked
    EXPECT_EQ(linhas.size(), 1u) << c.nome;

    protecao->falhar_ao_desproteger = false;
    EXPECT_EQ(entrou(conta), c.passageira) << c.nome;
    // The callback runs once, for the retry that succeeds, and not for failed attempts.
    EXPECT_EQ(reaberturas, c.passageira ? 1 : 0) << c.nome;
    if (c.passageira) {
      EXPECT_EQ(conta.sessao(), kSessao);
      EXPECT_EQ(linhas.back(), "[conta] a sessao guardada abriu na nova tentativa");
    }
    EXPECT_TRUE(std::filesystem::exists(pasta / "sessao.bin")) << c.nome;
  }
}

TEST(SessaoDaResposta, UsuarioAusenteOuSemEmailEExpiracaoSaturada) {
  RespostaSessao r{"a", "r", 3600, std::nullopt};
  auto s = sessao_da_resposta(r, "digitado@x.com", 1000);
  EXPECT_EQ(s.email, "digitado@x.com");
  EXPECT_EQ(s.user_id, "");
  EXPECT_EQ(s.expira_em, 4600u);
  // A user without an e-mail still gives its id, while the typed address fills the gap.
  r.user = UsuarioResposta{"id-9", std::nullopt};
  s = sessao_da_resposta(r, "digitado@x.com", 0);
  EXPECT_EQ(s.email, "digitado@x.com");
  EXPECT_EQ(s.user_id, "id-9");
  EXPECT_EQ(s.expira_em, 3600u);
  r.user = UsuarioResposta{"id-9", "servidor@x.com"};
  // Adding 1000 to this would wrap round to 989, a time long past, and the new session would look
  // expired. The sum has to stop at UINT64_MAX instead.
  r.expires_in = UINT64_MAX - 10;
  s = sessao_da_resposta(r, "digitado@x.com", 1000);
  EXPECT_EQ(s.email, "servidor@x.com");
  EXPECT_EQ(s.expira_em, UINT64_MAX);
}

TEST(RespostaDeSessao, LeituraEstrita) {
  EXPECT_TRUE(ler_resposta_sessao(R"({"access_token":"a","refresh_token":"r","expires_in":10,"user":null})"));
  EXPECT_TRUE(ler_resposta_sessao(R"({"access_token":"a","refresh_token":"r","expires_in":10,"user":{"id":"i"}})"));
  // In order: no refresh token, a negative and a fractional lifetime, a user without an id, and
  // text after the document. A null user, accepted above, counts as absent.
  for (const char* ruim : {R"({"access_token":"a","expires_in":10})",
                           R"({"access_token":"a","refresh_token":"r","expires_in":-1})",
                           R"({"access_token":"a","refresh_token":"r","expires_in":1.5})",
                           R"({"access_token":"a","refresh_token":"r","expires_in":10,"user":{"email":"e"}})",
                           R"({"access_token":"a","refresh_token":"r","expires_in":10} x)"})
    EXPECT_FALSE(ler_resposta_sessao(ruim)) << ruim;
}

TEST(ValidarEmail, AparaMinusculasEConfere) {
  EXPECT_EQ(validar_email("  Fulano@Exemplo.COM \t"), "fulano@exemplo.com");
  EXPECT_EQ(validar_email("a@b.c"), "a@b.c");
  for (const char* ruim : {"a@bc", "semarroba.com", "", "   @   "})
    EXPECT_EQ(validar_email(ruim).error(), "Digite um e-mail válido.") << ruim;
}

}  // namespace
}  // namespace vozelo::conta
