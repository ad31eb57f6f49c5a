// What a transcription reply may bring into the history and the target, and what a refused quota does with
// the recording: a dictation against the stand-in over the libcurl client, from the completion to its entry.
#include <gtest/gtest.h>

#include "ambiente.hpp"
#include "apoio/mundo_do_ditado.hpp"
#include "audio/transcricao.hpp"
#include "conta/token.hpp"
#include "ditado/conclusao.hpp"
#include "ditado/recuperacao.hpp"
#include "historico/historico.hpp"
#include "historico/pendentes.hpp"

namespace vozelo::ditado {
namespace {

using teste::AmbienteDoBackend;

struct Ditado {
  AmbienteDoBackend a;
  teste::MundoDoDitado w;

  Ditado() {
    a.entrar_como("ana@exemplo.com");
    conta::Conta& conta = *a.conta;
    w.s->token_valido = [&conta] { return conta::pedir_token(conta); };
    const audio::DestinoDaTranscricao destino{conta.backend().endereco_base, conta.backend().chave_publica};
    w.s->transcrever = [&conta, destino](std::string_view token, audio::PedidoDeTranscricao p) {
      return audio::transcrever_audio(*conta.backend().cliente, destino, token, std::move(p));
    };
  }

  // The last state's JSON.
  std::string concluir() {
    testing::internal::CaptureStderr();
    concluir_ditado(w.m.app, {"RIFF-ditado", 2.0f, false}, false, 0);
    (void)testing::internal::GetCapturedStderr();
    const auto estados = w.estados();
    return estados.empty() ? std::string() : estados.back();
  }

  std::expected<std::string, std::string> recuperar(const std::string& id) {
    testing::internal::CaptureStderr();
    auto r = recupera_pendente(w.m.app, w.e, id);
    (void)testing::internal::GetCapturedStderr();
    return r;
  }
};

std::string campo(const std::string& estado, std::string_view nome) {
  auto v = base::json::ler(estado);
  const auto* c = v ? v->membro(nome) : nullptr;
  return c && c->texto() ? *c->texto() : std::string();
}

// The failed dictation is listed with `falha`, its pair kept, nothing pasted; then recovered once the
// server answers as it should, into the same entry.
void conferir_guardado_e_recuperar(Ditado& d, const std::string& falha, const std::string& estado) {
  EXPECT_EQ(campo(estado, "erro"), falha + std::string(kAudioGuardado));
  EXPECT_EQ(d.w.injetor->colagens(), 0);
  const auto h = historico::carregar_historico(d.w.m.pasta);
  ASSERT_EQ(h.size(), 1u);
  ASSERT_TRUE(h[0].pendente);
  EXPECT_EQ(h[0].texto, "");
  EXPECT_EQ(h[0].falha, falha);
  ASSERT_TRUE(historico::ler_pendente(d.w.m.pasta, *h[0].pendente));

  d.a.servidor.desprogramar();
  d.a.servidor.definir_transcricoes({"agora sim"});
  const auto r = d.recuperar(*h[0].pendente);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, "agora sim");
  EXPECT_EQ(historico::carregar_historico(d.w.m.pasta)[0].texto, "agora sim");
  EXPECT_FALSE(historico::ler_pendente(d.w.m.pasta, *h[0].pendente));
}

TEST(DitadoDaResposta, TranscricaoMaiorQueUmDitadoFicaGuardadaSemIrProHistoricoNemColar) {
  Ditado d;
  d.a.servidor.definir_transcricoes({std::string(audio::kMaiorTranscricao + 1, 'a')});
  const std::string estado = d.concluir();
  conferir_guardado_e_recuperar(d, std::string(audio::kTranscricaoGrandeDemais), estado);
}

TEST(DitadoDaResposta, TranscricaoNoLimiteAindaEhUmDitado) {
  Ditado d;
  d.a.servidor.definir_transcricoes({std::string(audio::kMaiorTranscricao, 'a')});
  EXPECT_EQ(campo(d.concluir(), "estado"), "ocioso");
  ASSERT_EQ(historico::carregar_historico(d.w.m.pasta).size(), 1u);
  EXPECT_EQ(historico::carregar_historico(d.w.m.pasta)[0].texto.size(), audio::kMaiorTranscricao);
}

TEST(DitadoDaResposta, CaracteresDeControleEDeDirecaoNaoChegamAoHistoricoNemAColagem) {
  struct Caso {
    std::string transcrito, guardado;
  };
  const std::vector<Caso> casos{
      {"ol\x07\xC3\xA1 \x1B[31mmundo\x1B[0m", "olá [31mmundo[0m"},
      {std::string("a\0b", 3) + "\r\nc\td", "ab\nc\td"},
      {"pago \u202Etxt.exe\u202C \u2066x\u2069 fim\u0085\u009B", "pago txt.exe x fim"},
      {"\uFEFFa\u200Eb\u200Fc \u061Cd\uFEFF", "abc d"},
      {"\u200Bzero largura e acentuação ficam", "\u200Bzero largura e acentuação ficam"},
  };
  for (const auto& c : casos) {
    Ditado d;
    d.a.servidor.definir_transcricoes({c.transcrito});
    EXPECT_EQ(campo(d.concluir(), "texto"), c.guardado) << c.guardado;
    const auto colando = d.w.estados();
    ASSERT_FALSE(colando.empty());
    EXPECT_EQ(campo(colando.front(), "texto"), c.guardado);  // "colando": the text that goes to the target
    const auto h = historico::carregar_historico(d.w.m.pasta);
    ASSERT_EQ(h.size(), 1u) << c.guardado;
    EXPECT_EQ(h[0].texto, c.guardado);
  }
}

// Only controls: blank, as a blank transcript is (nothing stored, nothing pasted).
TEST(DitadoDaResposta, SoControlesTerminaComoEmBranco) {
  Ditado d;
  d.a.servidor.definir_transcricoes({"\x07\x1B\u202E\u200E\u200F\u061C\uFEFF"});
  EXPECT_EQ(campo(d.concluir(), "estado"), "ocioso");
  EXPECT_TRUE(historico::carregar_historico(d.w.m.pasta).empty());
  EXPECT_EQ(d.w.injetor->colagens(), 0);
}

// The week's words ran out: the recording waits, listed with the quota's own text, and goes once the quota
// allows (a refused recovery leaves it where it was).
TEST(DitadoDaResposta, CotaEstouradaGuardaOAudioERecuperaQuandoACotaPermite) {
  Ditado d;
  const teste::RespostaProgramada recusa{
      429, R"({"erro":"cota_estourada","cota":{"usadas":5,"proximo_bloqueado":true,"motivo":"teto_ditados"}})"};
  d.a.servidor.programar("POST", "/functions/v1/transcrever", recusa);
  const std::string estado = d.concluir();
  const std::string falha = "Seus ditados da semana acabaram \U0001F615";
  const auto h = historico::carregar_historico(d.w.m.pasta);
  ASSERT_EQ(h.size(), 1u);
  ASSERT_TRUE(h[0].pendente);
  const auto ainda = d.recuperar(*h[0].pendente);
  ASSERT_FALSE(ainda);
  EXPECT_EQ(ainda.error(), falha);
  conferir_guardado_e_recuperar(d, falha, estado);
}

}  // namespace
}  // namespace vozelo::ditado
