// The transcription upload and the microphone test against the stand-in, over the libcurl client.
#include <gtest/gtest.h>

#include "ambiente.hpp"
#include "apoio/mundo_do_microfone.hpp"
#include "audio/trecho_de_teste.hpp"
#include "audio/wav.hpp"
#include "conta/token.hpp"
#include "audio/transcricao.hpp"
#include "plataforma/linux/flac.hpp"

namespace vozelo {
namespace {

using teste::AmbienteDoBackend;
using teste::RespostaProgramada;

struct Upload {
  AmbienteDoBackend a;
  std::string token;
  Upload() { token = a.entrar_como("ana@exemplo.com").access_token; }

  audio::DestinoDaTranscricao destino() const {
    return {a.conta->backend().endereco_base, a.conta->backend().chave_publica};
  }
  std::expected<audio::Resultado, audio::ErroDeTranscricao> enviar(audio::PedidoDeTranscricao p) {
    return audio::transcrever_audio(*a.conta->backend().cliente, destino(), token, std::move(p));
  }
  // The "ok: " prefix keeps a transcript from passing for an error message in a comparison. Errors
  // are worded against the fixed clock kAgoraMs, so the text does not depend on when the test
  // runs.
  std::string texto(const std::expected<audio::Resultado, audio::ErroDeTranscricao>& r) const {
    return r ? "ok: " + r->texto : audio::texto_do_erro(r.error(), teste::kAgoraMs);
  }
};

// `segundos` is only the duration declared in the meta part; it is independent of the 1'600
// samples actually sent. The WAV result is dereferenced unchecked, so writing it must succeed.
audio::PedidoDeTranscricao pedido(std::string chave, bool repeticao = false, float segundos = 3.0f) {
  return {{*audio::escrever_wav(std::vector<float>(1'600, 0.2f)), "vozelo.wav", "audio/wav"},
          {"WhatsApp, PDF", "revise", true, false, segundos, "stt", "limpeza"},
          std::move(chave),
          repeticao};
}

TEST(TranscricaoNoSubstituto, TextosRoteirizadosEPartesConferidas) {
  Upload u;
  u.a.servidor.definir_transcricoes({"primeiro texto", "segundo"});
  auto r = u.enviar(pedido("18f-0"));
  ASSERT_TRUE(r) << u.texto(r);
  EXPECT_EQ(r->texto, "primeiro texto");
  EXPECT_EQ(r->palavras, 2);
  ASSERT_TRUE(r->cota);
  EXPECT_EQ(r->cota->teto, 2000);
  r = u.enviar(pedido("18f-1", false, 1.1f));
  EXPECT_EQ(u.texto(r), "ok: segundo");

  const auto recebidas = u.a.servidor.transcricoes();
  ASSERT_EQ(recebidas.size(), 2u);
  EXPECT_EQ(recebidas[0].idem, "18f-0");
  EXPECT_FALSE(recebidas[0].retry);
  EXPECT_EQ(recebidas[0].nome_arquivo, "vozelo.wav");
  EXPECT_EQ(recebidas[0].tipo, "audio/wav");
  // A 44-byte WAV header plus 1'600 samples of 2 bytes each.
  EXPECT_EQ(recebidas[0].audio.size(), 44u + 3'200u);
  EXPECT_EQ(recebidas[0].meta,
            R"({"instrucao":"revise","limpar":true,"modelo_limpeza":"limpeza","modelo_stt":"stt","segundos":3.0,"teste":false,"vocabulario":"WhatsApp, PDF"})");
  // 1.1f has no exact binary value; widened to double it prints as 1.100000023841858, whereas 3.0f
  // above stays 3.0.
  EXPECT_NE(recebidas[1].meta.find(R"("segundos":1.100000023841858,)"), std::string::npos);
  const auto d = u.a.servidor.pedidos_a("POST", "/functions/v1/transcrever");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(*d[0].cabecalho("authorization"), "Bearer " + u.token);
  EXPECT_EQ(*d[0].cabecalho("apikey"), u.a.servidor.chave());
}

TEST(TranscricaoNoSubstituto, RepeticaoLevaXRetryEAMesmaChave) {
  Upload u;
  // Scripted for one use, so the second upload falls through to the built-in answer, which is
  // "texto de teste" because no transcript is queued.
  u.a.servidor.programar("POST", "/functions/v1/transcrever", RespostaProgramada{503, R"({"erro":"caiu"})"}, 1);
  EXPECT_EQ(u.texto(u.enviar(pedido("abc-7"))), "a transcrição falhou do lado do servidor, tenta de novo");
  EXPECT_EQ(u.texto(u.enviar(pedido("abc-7", true))), "ok: texto de teste");
  const auto d = u.a.servidor.pedidos_a("POST", "/functions/v1/transcrever");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(*d[0].cabecalho("x-idem"), "abc-7");
  // A null pointer means the header was not sent at all, which is what a first attempt must look
  // like.
  EXPECT_EQ(d[0].cabecalho("x-retry"), nullptr);
  EXPECT_EQ(*d[1].cabecalho("x-idem"), "abc-7");
  EXPECT_EQ(*d[1].cabecalho("x-retry"), "1");
}

TEST(TranscricaoNoSubstituto, CadaClasseDeRecusa) {
  struct Caso {
    int status;
    std::string corpo, esperado;
  };
  // The same status can give different messages: a 429 depends on the `erro` code, and a 500 shows
  // the server's own text if there is one, else a generic line with the number. A 201 is refused
  // too, although it is a 2xx status.
  const std::vector<Caso> casos{
      {401, R"({"erro":"jwt"})", "sua sessão expirou, entre de novo"},
      {413, "", "esse ditado ficou longo demais (menos de 1 MB). Fala em blocos menores que uns 6 minutos."},
      {429, R"({"erro":"cota_estourada","cota":{"usadas":5,"proximo_bloqueado":true,"motivo":"teto_ditados"}})",
       "Seus ditados da semana acabaram \U0001F615"},
      {429, R"({"erro":"outra"})", "muitos ditados seguidos, respira um segundo"},
      {500, R"({"erro":"quebrou feio"})", "quebrou feio"},
      {500, "", "o servidor recusou (500)"},
      {201, "{}", "o servidor recusou (201)"},
      {502, "", "a transcrição falhou do lado do servidor, tenta de novo"},
  };
  Upload u;
  for (const auto& c : casos) {
    // One use per script matters: scripts for the same target queue up, so a permanent first one
    // would answer every later case.
    u.a.servidor.programar("POST", "/functions/v1/transcrever", RespostaProgramada{c.status, c.corpo}, 1);
    EXPECT_EQ(u.texto(u.enviar(pedido("1-0"))), c.esperado) << c.status << " " << c.corpo;
  }
}

TEST(TranscricaoNoSubstituto, FormaErradaEhRecusadaPeloSubstituto) {
  Upload u;
  auto p = pedido("1-0");
  p.audio.nome = "gravacao.wav";
  EXPECT_EQ(u.texto(u.enviar(std::move(p))), "multipart inválido: parte audio com nome ou tipo errado");
  // A refused form is not listed among the received transcriptions.
  EXPECT_TRUE(u.a.servidor.transcricoes().empty());
}

// Tried by hand against the stand-in, a dictation's text says where it came from and how long it was.
TEST(TranscricaoNoSubstituto, DemonstracaoDizQueEhOSubstitutoEADuracaoDoAudio) {
  // 32'000 samples at 16 kHz last 2.0 seconds; the 24'000 of the WAV case last 1.5.
  const auto flac = plataforma::linux::CodificadorFlacLinux().codificar({}, std::vector<std::int32_t>(32'000, 100));
  ASSERT_TRUE(flac);
  struct Caso {
    audio::AudioParaEnvio audio;
    std::string esperado;
  };
  const std::vector<Caso> casos{
      {{*audio::escrever_wav(std::vector<float>(24'000, 0.2f)), "vozelo.wav", "audio/wav"},
       "ok: ditado de demonstração: 1,5 segundos de áudio"},
      {{*flac, "vozelo.flac", "audio/flac"}, "ok: ditado de demonstração: 2,0 segundos de áudio"},
  };
  Upload u;
  u.a.servidor.modo_de_demonstracao(true);
  for (const auto& c : casos) {
    // The request still declares 3.0 seconds, so the expected 1,5 and 2,0 can only come from the
    // audio itself.
    auto p = pedido("1-0");
    p.audio = c.audio;
    EXPECT_EQ(u.texto(u.enviar(std::move(p))), c.esperado) << c.audio.nome;
  }
  u.a.servidor.definir_transcricoes({"roteirizado"});  // a scripted transcript still comes first
  EXPECT_EQ(u.texto(u.enviar(pedido("1-1"))), "ok: roteirizado");
}

TEST(TesteDoMicrofoneNoSubstituto, FalaComPausasTrazOsTextosMarcadosComoTeste) {
  using teste::repetir;
  Upload u;
  // The curly quotes and the spaced dash are there to be cleaned up: the events must carry the
  // first text unquoted and the dash turned into a comma.
  u.a.servidor.definir_transcricoes({"\u201Cprimeira frase\u201D", "segunda \u2014 e última"});
  teste::Mundo mundo(repetir('A', 10) + repetir('S', 8) + repetir('A', 10) + repetir('S', 8));
  audio::ServicosDoTrecho servicos{[&] { return conta::token_valido(*u.a.conta); },
                                   [] { return std::pair<std::string, std::string>("PDF", "stt-teste"); },
                                   u.a.conta->backend().cliente,
                                   u.destino(),
                                   std::make_shared<plataforma::linux::CodificadorFlacLinux>(),
                                   [] { return teste::kAgoraMs; },
                                   mundo.emissor()};
  // Both this callback and the services hold references to locals, so `u` and `servicos` must
  // outlive the microphone test, which is declared last and destroyed first.
  mundo.ao_cortar = [&](const audio::Gravacao& g) { audio::transcrever_trecho_de_teste(g, servicos); };
  audio::TesteDoMicrofone teste(mundo.dependencias());
  ASSERT_TRUE(teste.ligar());
  mundo.esperar_fim_do_roteiro(teste);
  const auto textos = mundo.eventos("vozelo:teste_texto");
  ASSERT_EQ(textos.size(), 2u);
  EXPECT_EQ(textos[0].dados, base::json::Valor("primeira frase"));
  EXPECT_EQ(textos[1].dados, base::json::Valor("segunda, e última"));
  for (const auto& r : u.a.servidor.transcricoes()) {
    EXPECT_NE(r.meta.find(R"("teste":true)"), std::string::npos) << r.meta;
    // The keys travel in byte order, so these four are adjacent and one substring checks them
    // together: a test excerpt carries no instruction and asks for no clean-up.
    EXPECT_NE(r.meta.find(R"("instrucao":"","limpar":false,"modelo_limpeza":"","modelo_stt":"stt-teste")"),
              std::string::npos)
        << r.meta;
  }
  // Read before switching off; after waiting for the end, an equal reading shows that stopping
  // used up no time on this clock.
  const auto antes = mundo.relogio.mono_ms();
  teste.desligar();
  teste.aguardar_fim();
  EXPECT_EQ(mundo.relogio.mono_ms(), antes);  // stopped within the poll it was in
}

}  // namespace
}  // namespace vozelo
