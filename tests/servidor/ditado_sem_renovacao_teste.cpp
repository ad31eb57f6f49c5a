// A dictation whose session is due for renewal when the account server cannot renew it: the recording is
// kept as a failed, recoverable dictation, with a "sem conexão" text while the session is kept, and asking
// for a sign-in (recovered after it) only when the session is really gone. The account and the upload over
// the libcurl client, against the stand-in or a port where nothing answers.
#include <gtest/gtest.h>

#include "ambiente.hpp"
#include "apoio/mundo_do_ditado.hpp"
#include "apoio/porta_recusada.hpp"
#include "audio/transcricao.hpp"
#include "conta/token.hpp"
#include "ditado/conclusao.hpp"
#include "ditado/recuperacao.hpp"
#include "historico/historico.hpp"
#include "historico/pendentes.hpp"

namespace vozelo::ditado {
namespace {

using teste::AmbienteDoBackend;
constexpr const char* kRenovar = "/auth/v1/token?grant_type=refresh_token";

// The dictation's world with the account of `conta` for its token and the real upload to its backend.
void ligar_a_conta(teste::MundoDoDitado& w, conta::Conta& conta) {
  w.s->token_valido = [&conta] { return conta::pedir_token(conta); };
  const audio::DestinoDaTranscricao destino{conta.backend().endereco_base, conta.backend().chave_publica};
  w.s->transcrever = [&conta, destino](std::string_view token, audio::PedidoDeTranscricao p) {
    return audio::transcrever_audio(*conta.backend().cliente, destino, token, std::move(p));
  };
  w.s->sessao_desconhecida = [&conta](std::string_view token) { conta::sessao_desconhecida(conta, token); };
}

std::string concluir(teste::MundoDoDitado& w) {
  testing::internal::CaptureStderr();
  concluir_ditado(w.m.app, {"RIFF-ditado", 2.0f, false}, false, 0);
  (void)testing::internal::GetCapturedStderr();
  const auto estados = w.estados();
  return estados.empty() ? std::string() : estados.back();
}

std::string erro_de(const std::string& estado) {
  auto v = base::json::ler(estado);
  const auto* e = v ? v->membro("erro") : nullptr;
  return e && e->texto() ? *e->texto() : std::string();
}

TEST(DitadoSemRenovacao, ServidorDeContasComFalhaGuardaODitadoESoASessaoPerdidaPedeEntrada) {
  struct Caso {
    std::string nome;
    teste::RespostaProgramada renovacao;
    std::string falha;  // listed in the history
    std::string erro;   // on the bar, ending with the saved-audio notice
    bool sessao_mantida;
  };
  const std::string guardado(kAudioGuardado);
  const std::string sem_conexao = "sem conexão: o servidor não renovou a sua sessão agora (erro 503)";
  const std::vector<Caso> casos{
      {"503", {503, R"({"msg":"indisponivel"})"}, sem_conexao, sem_conexao + guardado, true},
      {"refresh token recusado", {400, R"({"error_code":"invalid_credentials","msg":"x"})"},
       std::string(kEntreParaDitar), "entre na sua conta pra ditar. É de graça, e leva um minuto" + guardado, false},
  };
  for (const auto& c : casos) {
    AmbienteDoBackend a;
    teste::MundoDoDitado w;
    ligar_a_conta(w, *a.conta);
    a.entrar_como("ana@exemplo.com", 60);  // within the renewal margin
    a.servidor.programar("POST", kRenovar, c.renovacao, 1);
    const std::string erro = erro_de(concluir(w));
    EXPECT_EQ(erro, c.erro) << c.nome;
    EXPECT_TRUE(a.servidor.transcricoes().empty()) << c.nome;
    EXPECT_EQ(a.conta->sessao().has_value(), c.sessao_mantida) << c.nome;
    const auto h = historico::carregar_historico(w.m.pasta);
    ASSERT_EQ(h.size(), 1u) << c.nome;
    ASSERT_TRUE(h[0].pendente);
    EXPECT_EQ(h[0].falha, c.falha) << c.nome;
    const auto recuperar = [&] {
      testing::internal::CaptureStderr();
      auto r = recupera_pendente(w.m.app, w.e, *h[0].pendente);
      (void)testing::internal::GetCapturedStderr();
      return r;
    };

    if (!c.sessao_mantida) {  // still signed out: the recovery asks for a sign-in and the recording stays
      const auto r = recuperar();
      ASSERT_FALSE(r) << c.nome;
      EXPECT_EQ(r.error(), kEntreParaRecuperar);
      EXPECT_TRUE(historico::ler_pendente(w.m.pasta, *h[0].pendente));
      a.entrar_como("ana@exemplo.com");
    }
    // The server is back, or the user signed in again: the kept dictation is sent and lands in its entry.
    a.servidor.definir_transcricoes({"recuperado no servidor"});
    const auto r = recuperar();
    ASSERT_TRUE(r) << c.nome << ": " << r.error();
    EXPECT_EQ(historico::carregar_historico(w.m.pasta)[0].texto, *r);
    EXPECT_FALSE(historico::ler_pendente(w.m.pasta, *h[0].pendente));
  }
}

// The transcription answers that the server no longer knows the session (401), in a dictation and in the
// recovery of a kept one: the recording is kept, and the account signs out (file, session and quota gone,
// "vozelo:conta" told), so the panel asks for a sign-in; after it the recording is sent.
TEST(DitadoSemRenovacao, SessaoQueOServidorNaoConheceMaisSaiEGuardaODitado) {
  for (const bool na_recuperacao : {false, true}) {
    AmbienteDoBackend a;
    teste::MundoDoDitado w;
    ligar_a_conta(w, *a.conta);
    a.entrar_como("ana@exemplo.com");
    a.conta->trocar_cota(nuvem::Cota{});
    std::optional<std::string> id;
    if (na_recuperacao) {
      a.servidor.programar("POST", "/functions/v1/transcrever", {500, R"({"erro":"x"})"}, 1);
      (void)concluir(w);
      const auto h = historico::carregar_historico(w.m.pasta);
      ASSERT_EQ(h.size(), 1u);
      id = h[0].pendente;
    }
    a.servidor.programar("POST", "/functions/v1/transcrever", {401, R"({"erro":"jwt"})"}, 1);
    if (na_recuperacao) {
      testing::internal::CaptureStderr();
      const auto r = recupera_pendente(w.m.app, w.e, *id);
      (void)testing::internal::GetCapturedStderr();
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), "sua sessão expirou, entre de novo");
    } else {
      EXPECT_EQ(erro_de(concluir(w)), "sua sessão expirou, entre de novo" + std::string(kAudioGuardado));
    }
    EXPECT_FALSE(a.conta->sessao()) << na_recuperacao;
    EXPECT_FALSE(a.tem_arquivo_de_sessao()) << na_recuperacao;
    EXPECT_FALSE(a.conta->cota()) << na_recuperacao;
    EXPECT_EQ(a.emitidos(), (std::vector<std::pair<std::string, std::string>>{{"vozelo:conta", "null"}})) << na_recuperacao;
    EXPECT_EQ(a.log(), std::vector<std::string>{"[conta] o servidor nao conhece mais a sessao; saindo"}) << na_recuperacao;
    const auto h = historico::carregar_historico(w.m.pasta);
    ASSERT_EQ(h.size(), 1u);
    ASSERT_TRUE(h[0].pendente);
    EXPECT_TRUE(historico::ler_pendente(w.m.pasta, *h[0].pendente));

    a.entrar_como("ana@exemplo.com");
    a.servidor.definir_transcricoes({"recuperado no servidor"});
    testing::internal::CaptureStderr();
    const auto r = recupera_pendente(w.m.app, w.e, *h[0].pendente);
    (void)testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(historico::carregar_historico(w.m.pasta)[0].texto, *r);
  }
}

// A refusal of a token the kept session has moved on from (renewed, or another sign-in) signs nobody out.
TEST(DitadoSemRenovacao, RecusaDeUmTokenAntigoNaoTiraASessaoNova) {
  AmbienteDoBackend a;
  const conta::Sessao velha = a.entrar_como("ana@exemplo.com");
  const conta::Sessao nova = a.entrar_como("bia@exemplo.com");
  conta::sessao_desconhecida(*a.conta, velha.access_token);
  EXPECT_EQ(a.conta->sessao(), nova);
  EXPECT_TRUE(a.tem_arquivo_de_sessao());
  EXPECT_TRUE(a.emitidos().empty());
  conta::sessao_desconhecida(*a.conta, nova.access_token);
  EXPECT_FALSE(a.conta->sessao());
}

TEST(DitadoSemRenovacao, ServidorForaDoArGuardaODitado) {
  AmbienteDoBackend a;
  const teste::PortaRecusada fora;
  conta::Conta desligada(a.dependencias(std::chrono::seconds(5), fora.endereco()));
  (void)desligada.entrar({"a", "r", a.agora_s() + 60, "ana@exemplo.com", "u"});
  teste::MundoDoDitado w;
  ligar_a_conta(w, desligada);
  const std::string erro = erro_de(concluir(w));
  EXPECT_TRUE(erro.starts_with("sem conexão (")) << erro;
  EXPECT_TRUE(erro.ends_with(kAudioGuardado)) << erro;
  EXPECT_TRUE(desligada.sessao());
  const auto h = historico::carregar_historico(w.m.pasta);
  ASSERT_EQ(h.size(), 1u);
  ASSERT_TRUE(h[0].pendente);
  auto lido = historico::ler_pendente(w.m.pasta, *h[0].pendente);
  ASSERT_TRUE(lido);
  EXPECT_EQ(lido->second, "RIFF-ditado");

  // Still out of reach: the recovery says so instead of asking for a sign-in, and the recording stays.
  std::expected<std::string, std::string> r;
  testing::internal::CaptureStderr();
  r = recupera_pendente(w.m.app, w.e, *h[0].pendente);
  (void)testing::internal::GetCapturedStderr();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("sem conexão (")) << r.error();
  EXPECT_TRUE(historico::ler_pendente(w.m.pasta, *h[0].pendente));
}

}  // namespace
}  // namespace vozelo::ditado
