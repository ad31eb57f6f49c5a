/*
 * Pins down the HTTP request built for a transcription and the way each answer becomes a Resultado
 * or an ErroDeTranscricao. The time limit, the meta JSON and the request are first checked on
 * their own. Later tests run transcrever_audio end to end against ClienteRoteirizado, which
 * returns a prepared answer and keeps the requests it was given. The helper texto reduces either
 * outcome to one string, so that a table can compare successes and errors alike.
 */
#include <gtest/gtest.h>

#include <limits>
#include <mutex>

#include "audio/transcricao.hpp"

namespace vozelo::audio {
using nuvem::Cota;
namespace {

namespace e = erro_de_transcricao;
using plataforma::FalhaHttp;
using plataforma::PedidoHttp;
using plataforma::RespostaHttp;

// The platform boundary scripted: one answer for every request, each request kept.
class ClienteRoteirizado final : public plataforma::ClienteHttp {
 public:
  // The default already counts as a success, so a test that cares only about the request need not
  // set it.
  std::expected<RespostaHttp, FalhaHttp> resposta = RespostaHttp{200, {}, "{}"};
  std::vector<PedidoHttp> pedidos;
  std::expected<RespostaHttp, FalhaHttp> enviar(const PedidoHttp& p) override {
    // Stored before answering, so requests that end in a transport failure are kept too.
    pedidos.push_back(p);
    return resposta;
  }
};

const DestinoDaTranscricao kDestino{"http://127.0.0.1:9", "chave-pub"};

// The body is filler rather than a real WAV, since only its length matters here: it decides the
// time limit and the size quoted in the 413 text.
PedidoDeTranscricao pedido_de(std::size_t bytes, float segundos = 2.5f) {
  return {{std::string(bytes, 'w'), "vozelo.wav", "audio/wav"},
          {"WhatsApp, PDF", "seja breve", true, false, segundos, "stt-1", "limpa-1"},
          "18a-0",
          false};
}

TEST(Transcricao, LimiteDeTempoNasFronteiras) {
  // The values fit 45 s plus 25 s for each whole MiB, capped at 150 s. So 2'621'440 bytes (2.5
  // MiB) give 45 + 2 * 25 = 95, and 5 MiB would give 170 but stops at 150. The largest size_t
  // guards against the arithmetic overflowing into a small limit.
  const std::vector<std::pair<std::size_t, long>> casos{
      {0, 45},           {1'048'575, 45},   {1'048'576, 70},   {2'621'440, 95},
      {4'194'304, 145},  {5'242'879, 145},  {5'242'880, 150},  {std::numeric_limits<std::size_t>::max(), 150}};
  for (const auto& [n, s] : casos) EXPECT_EQ(limite_da_transcricao(n).count(), s) << n;
}

TEST(Transcricao, MetaComChavesEmOrdemEFloatAlargado) {
  MetaDaTranscricao m{"WhatsApp", "", false, true, 3.0f, "stt", ""};
  // The whole text is compared, so key order counts (alphabetical), and a whole number keeps its
  // ".0".
  EXPECT_EQ(texto_da_meta(m),
            R"({"instrucao":"","limpar":false,"modelo_limpeza":"","modelo_stt":"stt","segundos":3.0,"teste":true,"vocabulario":"WhatsApp"})");
  // 1.1 has no exact float form, so widening it to double exposes the extra digits. 2.5 is exact
  // and stays short.
  m.segundos = 1.1f;
  EXPECT_NE(texto_da_meta(m).find(R"("segundos":1.100000023841858,)"), std::string::npos);
  m.segundos = 2.5f;
  EXPECT_NE(texto_da_meta(m).find(R"("segundos":2.5,)"), std::string::npos);
  // JSON has no infinity, so null takes its place and the document stays valid.
  m.segundos = std::numeric_limits<float>::infinity();
  EXPECT_NE(texto_da_meta(m).find(R"("segundos":null,)"), std::string::npos);
}

TEST(Transcricao, PedidoComCabecalhosEmOrdemEDuasPartes) {
  auto p = pedido_de_transcricao(kDestino, "tok", pedido_de(10));
  EXPECT_EQ(p.metodo, "POST");
  EXPECT_EQ(p.url, "http://127.0.0.1:9/functions/v1/transcrever");
  // Ten bytes are under 1 MiB, so the base limit of 45 s applies, given here in milliseconds.
  EXPECT_EQ(p.limite, std::chrono::milliseconds(45'000));
  using Par = std::pair<std::string, std::string>;
  EXPECT_EQ(p.cabecalhos, (std::vector<Par>{{"apikey", "chave-pub"}, {"Authorization", "Bearer tok"}, {"x-idem", "18a-0"}}));
  ASSERT_EQ(p.partes.size(), 2u);
  EXPECT_EQ(p.partes[0].nome, "audio");
  EXPECT_EQ(p.partes[0].nome_arquivo, "vozelo.wav");
  EXPECT_EQ(p.partes[0].tipo, "audio/wav");
  EXPECT_EQ(p.partes[0].dados, std::string(10, 'w'));
  EXPECT_EQ(p.partes[1].nome, "meta");
  // With neither a file name nor a type, meta goes out as a plain form field, unlike the audio
  // part.
  EXPECT_FALSE(p.partes[1].nome_arquivo);
  EXPECT_FALSE(p.partes[1].tipo);

  auto pedido = pedido_de(10);
  // A repeat keeps the same x-idem value in the same position and only adds x-retry at the end.
  pedido.repeticao = true;
  p = pedido_de_transcricao(kDestino, "tok", pedido);
  EXPECT_EQ(p.cabecalhos.back(), (Par{"x-retry", "1"}));
  EXPECT_EQ(p.cabecalhos[2], (Par{"x-idem", "18a-0"}));
}

TEST(Transcricao, SucessoSoCom200) {
  ClienteRoteirizado c;
  c.resposta = RespostaHttp{200, {}, "{}"};
  auto r = transcrever_audio(c, kDestino, "t", pedido_de(10));
  ASSERT_TRUE(r);
  // Every field of the answer is optional: an empty object is a success with empty text, zero
  // words and no quota.
  EXPECT_EQ(r->texto, "");
  EXPECT_EQ(r->palavras, 0);
  EXPECT_FALSE(r->cota);
  EXPECT_FALSE(r->limpeza_falhou);

  // The unknown key "x" is ignored, so new fields in an answer do not break the reader.
  c.resposta = RespostaHttp{200, {}, R"({"texto":"oi","cru":"oi.","palavras":1,"cota":{"usadas":3,"proximo_bloqueado":false},"limpeza_falhou":true,"x":1})"};
  r = transcrever_audio(c, kDestino, "t", pedido_de(10));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->texto, "oi");
  EXPECT_EQ(r->cru, "oi.");
  EXPECT_EQ(r->palavras, 1);
  ASSERT_TRUE(r->cota);
  EXPECT_EQ(r->cota->usadas, 3);
  EXPECT_TRUE(r->limpeza_falhou);
}

// The fixed second argument keeps the error texts the same on every run.
std::string texto(const std::expected<Resultado, ErroDeTranscricao>& r) {
  return r ? "<sucesso>" : texto_do_erro(r.error(), 1'700'000'000'000);
}

// The caller's hook runs once the request is built, before the client sends it.
TEST(Transcricao, AoPartirAntesDoEnvio) {
  ClienteRoteirizado c;
  // Being optional, it tells a hook that never ran (no value) from one that ran before any request
  // was sent (0).
  std::optional<std::size_t> enviados;
  auto p = pedido_de(10);
  p.ao_partir = [&] { enviados = c.pedidos.size(); };
  (void)transcrever_audio(c, kDestino, "t", std::move(p));
  EXPECT_EQ(enviados, 0u);
  EXPECT_EQ(c.pedidos.size(), 1u);
}

TEST(Transcricao, CadaClasseDeStatusESeuTexto) {
  // bytes is the size of the audio sent, which matters only to the 413 rows.
  struct Caso {
    int status;
    std::string corpo;
    std::size_t bytes;
    std::string esperado;
  };
  // A 200 with a badly typed or incomplete field is an error, not a partial success. 401, 502 and
  // 503 ignore the body, while 500, 201 and 204 show its "erro" when that is a string. For 413,
  // 3'500'000 / 1'048'576 = 3.34 becomes "3,3", and one byte under 2 MiB rounds to 2,0 and loses
  // its decimal. A 429 quota error whose cota object lacks proximo_bloqueado falls back to the
  // text for too many requests, but one with no cota at all does not.
  const std::vector<Caso> casos{
      {200, "não é json", 10, "resposta que não entendi ("},
      {200, R"({"texto":null})", 10, "resposta que não entendi ("},
      {200, R"({"cota":5})", 10, "resposta que não entendi ("},
      {200, R"({"cota":{"usadas":1}})", 10, "resposta que não entendi ("},
      {503, R"({"erro":"x"})", 10, "a transcrição falhou do lado do servidor, tenta de novo"},
      {502, "", 10, "a transcrição falhou do lado do servidor, tenta de novo"},
      {401, R"({"erro":"outra coisa"})", 10, "sua sessão expirou, entre de novo"},
      {413, "", 3'500'000, "esse ditado ficou longo demais (3,3 MB). Fala em blocos menores que uns 6 minutos."},
      {413, "", 1'000, "esse ditado ficou longo demais (menos de 1 MB). Fala em blocos menores que uns 6 minutos."},
      {413, "", 5 * 1'048'576, "esse ditado ficou longo demais (5 MB). Fala em blocos menores que uns 6 minutos."},
      {413, "", 2 * 1'048'576 - 1, "esse ditado ficou longo demais (2 MB). Fala em blocos menores que uns 6 minutos."},
      {429, R"({"erro":"cota_estourada"})", 10, "Suas palavras da semana acabaram \U0001F615"},
      {429, R"({"erro":"cota_estourada","cota":{"usadas":9,"proximo_bloqueado":true,"motivo":"teto_audio"}})", 10,
       "Seu tempo de áudio da semana acabou \U0001F615"},
      {429, R"({"erro":"cota_estourada","cota":{"usadas":9}})", 10, "muitos ditados seguidos, respira um segundo"},
      {429, R"({"erro":"devagar"})", 10, "muitos ditados seguidos, respira um segundo"},
      {429, "", 10, "muitos ditados seguidos, respira um segundo"},
      {500, R"({"erro":"x"})", 10, "x"},
      {500, "", 10, "o servidor recusou (500)"},
      {500, R"({"erro":5})", 10, "o servidor recusou (500)"},
      {201, "", 10, "o servidor recusou (201)"},
      {204, R"({"erro":"sem corpo"})", 10, "sem corpo"},
      {404, "[1,2]", 10, "o servidor recusou (404)"},
  };
  for (const auto& c : casos) {
    ClienteRoteirizado cliente;
    cliente.resposta = RespostaHttp{c.status, {}, c.corpo};
    const auto r = transcrever_audio(cliente, kDestino, "t", pedido_de(c.bytes));
    const auto t = texto(r);
    // An expected text ending in "(" is compared as a prefix, because the parser's own detail
    // follows the bracket.
    if (c.esperado.ends_with("("))
      EXPECT_TRUE(t.starts_with(c.esperado)) << c.status << " " << c.corpo << " -> " << t;
    else
      EXPECT_EQ(t, c.esperado) << c.status << " " << c.corpo;
  }
}

TEST(Transcricao, FalhasDeTransporteComecamComSemConexao) {
  ClienteRoteirizado c;
  // The second field marks a timeout. When it is false the transport's message is quoted; when
  // true that message is dropped and the text names the limit that applied.
  c.resposta = std::unexpected(FalhaHttp{"conexão recusada", false});
  EXPECT_EQ(texto(transcrever_audio(c, kDestino, "t", pedido_de(10))), "sem conexão (conexão recusada)");
  c.resposta = std::unexpected(FalhaHttp{"tempo", true});
  EXPECT_EQ(texto(transcrever_audio(c, kDestino, "t", pedido_de(2'621'440))),
            "sem conexão: o servidor não respondeu em 95s");
  // The seconds in the text and the limit on the request must agree, both coming from the 2.5 MiB
  // size.
  EXPECT_EQ(c.pedidos.back().limite, std::chrono::milliseconds(95'000));
}

TEST(Transcricao, SessaoExpiradaECotaSaoVariantesProprias) {
  ClienteRoteirizado c;
  c.resposta = RespostaHttp{401, {}, ""};
  auto r = transcrever_audio(c, kDestino, "t", pedido_de(10));
  // Checked by type, so that callers can react to an expired session without comparing texts.
  EXPECT_TRUE(std::holds_alternative<e::SessaoExpirada>(r.error()));
  c.resposta = RespostaHttp{429, {}, R"({"erro":"cota_estourada","cota":{"usadas":9,"proximo_bloqueado":true}})"};
  r = transcrever_audio(c, kDestino, "t", pedido_de(10));
  const auto* cota = std::get_if<e::CotaEstourada>(&r.error());
  // get_if gives null for another variant and the quota inside is optional, so both are tested
  // before being dereferenced.
  ASSERT_TRUE(cota && cota->cota);
  EXPECT_EQ(cota->cota->usadas, 9);
  EXPECT_TRUE(cota->cota->proximo_bloqueado);
}

}  // namespace
}  // namespace vozelo::audio
