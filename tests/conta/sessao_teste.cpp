#include <gtest/gtest.h>

#include "apoio/pasta_temporaria.hpp"
#include "conta/respostas.hpp"
#include "conta/sessao.hpp"
#include "plataforma/teste/protecao_de_teste.hpp"

namespace vozelo::conta {
namespace {

const Sessao kSessao{"acesso-xyz", "renova-xyz", 1'700'000'100, "a@b.com", "u-1"};

TEST(ArquivoDeSessao, GravaSeladoELeDeVolta) {
  teste::PastaTemporaria pasta;
  plataforma::teste::ProtecaoDeTeste p;
  const auto dados = pasta / "nova" / "pasta";
  ASSERT_TRUE(gravar_sessao(dados, kSessao, p));
  const std::string bruto = pasta.ler(dados / "sessao.bin");
  EXPECT_EQ(bruto.find("acesso-xyz"), std::string::npos);
  EXPECT_EQ(bruto.find("renova-xyz"), std::string::npos);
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
  EXPECT_FALSE(std::filesystem::exists(pasta / "sessao.bin"));
}

TEST(ArquivoDeSessao, QualquerFalhaNaLeituraENenhumaSessaoEOArquivoFica) {
  plataforma::teste::ProtecaoDeTeste p;
  const struct {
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
  plataforma::teste::ProtecaoDeTeste outro_usuario(0x33);
  EXPECT_FALSE(carregar_sessao(pasta.caminho(), outro_usuario));
  EXPECT_TRUE(std::filesystem::exists(pasta / "sessao.bin"));
  apagar_sessao(pasta.caminho());
  apagar_sessao(pasta.caminho());
  EXPECT_FALSE(std::filesystem::exists(pasta / "sessao.bin"));
}

TEST(SessaoDaResposta, UsuarioAusenteOuSemEmailEExpiracaoSaturada) {
  RespostaSessao r{"a", "r", 3600, std::nullopt};
  auto s = sessao_da_resposta(r, "digitado@x.com", 1000);
  EXPECT_EQ(s.email, "digitado@x.com");
  EXPECT_EQ(s.user_id, "");
  EXPECT_EQ(s.expira_em, 4600u);
  r.user = UsuarioResposta{"id-9", std::nullopt};
  s = sessao_da_resposta(r, "digitado@x.com", 0);
  EXPECT_EQ(s.email, "digitado@x.com");
  EXPECT_EQ(s.user_id, "id-9");
  EXPECT_EQ(s.expira_em, 3600u);
  r.user = UsuarioResposta{"id-9", "servidor@x.com"};
  r.expires_in = UINT64_MAX - 10;
  s = sessao_da_resposta(r, "digitado@x.com", 1000);
  EXPECT_EQ(s.email, "servidor@x.com");
  EXPECT_EQ(s.expira_em, UINT64_MAX);
}

TEST(RespostaDeSessao, LeituraEstrita) {
  EXPECT_TRUE(ler_resposta_sessao(R"({"access_token":"a","refresh_token":"r","expires_in":10,"user":null})"));
  EXPECT_TRUE(ler_resposta_sessao(R"({"access_token":"a","refresh_token":"r","expires_in":10,"user":{"id":"i"}})"));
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
