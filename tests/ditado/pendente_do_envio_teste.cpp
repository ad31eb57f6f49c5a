// A recording's pending pair is on disk while its upload waits, whatever order the writer and the outcome
// come in: the stored text, a blank transcript or a refused quota take it away, a failure lists the pair
// that was written (never a second one), and a metadata write that fails leaves no WAV behind.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "ditado/comandos.hpp"
#include "ditado/conclusao.hpp"
#include "ditado/ditado.hpp"
#include "ditado/montagem.hpp"
#include "ditado/recuperacao.hpp"
#include "apoio/arquivos.hpp"
#include "apoio/mundo_do_ditado.hpp"
#include "apoio/trinco.hpp"
#include "historico/historico.hpp"
#include "historico/pendentes.hpp"

namespace vozelo::ditado {
namespace {

namespace e_t = audio::erro_de_transcricao;
using teste::estado_json;
using teste::MundoDoDitado;
using teste::texto;
using Resposta = MundoDoDitado::Resposta;

// The completion takes the upload's key first, then the pair's id.
constexpr std::string_view kId = "1a-1";
const std::string kGuardado = ". Guardei o áudio: dá pra recuperar na lista de ditados.";

Resposta falha(std::string t) { return std::unexpected(e_t::Mensagem{std::move(t)}); }
Resposta cota_estourada() {
  nuvem::Cota c;
  c.teto = 10;
  c.usadas = 10;
  return std::unexpected(e_t::CotaEstourada{c});
}

std::set<std::string> arquivos(const std::filesystem::path& pasta) { return teste::nomes_em(pasta / "pendentes"); }
const std::set<std::string> kPar{"1a-1.json", "1a-1.wav"};

std::string concluir(MundoDoDitado& w) {
  testing::internal::CaptureStderr();
  concluir_ditado(w.m.app, {"RIFF-ditado", 2.0f, false}, false, 0);
  return testing::internal::GetCapturedStderr();
}

struct Caso {
  std::string nome;
  std::function<Resposta()> resposta;
  std::set<std::string> depois;  // the folder once the outcome is in
  std::size_t no_historico;
  std::string falha = {};  // the failure a kept pair is listed with
};

const std::vector<Caso>& casos() {
  static const std::vector<Caso> c{
      {"texto guardado", [] { return texto("olá"); }, {}, 1},
      {"transcrição em branco", [] { return texto("  "); }, {}, 0},
      // The words wait for the week to renew.
      {"cota estourada", cota_estourada, kPar, 1, audio::texto_do_erro(cota_estourada().error(), 0)},
      {"falha guardada", [] { return falha("servidor: 502"); }, kPar, 1, "servidor: 502"},
  };
  return c;
}

TEST(PendenteDoEnvio, OParEstaNoDiscoEnquantoOEnvioEspera) {
  for (const auto& c : casos()) {
    MundoDoDitado w;
    std::set<std::string> durante;
    std::optional<historico::Meta> meta;
    w.responder = [&](const audio::PedidoDeTranscricao&) {
      durante = arquivos(w.m.pasta);
      if (auto lido = historico::ler_pendente(w.m.pasta, kId)) {
        meta = lido->first;
        EXPECT_EQ(lido->second, "RIFF-ditado") << c.nome;
      }
      return c.resposta();
    };
    concluir(w);
    EXPECT_EQ(durante, kPar) << c.nome;
    ASSERT_TRUE(meta) << c.nome;
    EXPECT_EQ(meta->segundos, 2.0f);
    EXPECT_EQ(meta->modelo_stt, w.e.config.copia().modelo_stt);
    EXPECT_EQ(arquivos(w.m.pasta), c.depois) << c.nome;
    const auto h = historico::carregar_historico(w.m.pasta);
    ASSERT_EQ(h.size(), c.no_historico) << c.nome;
    if (!c.depois.empty()) {
      EXPECT_EQ(h[0], (historico::Item{"", 0, meta->em, std::string(kId), c.falha})) << c.nome;
      EXPECT_EQ(w.estados().back(), estado_json("erro", {}, c.falha + kGuardado)) << c.nome;
    }
  }
}

// The writer held back until the outcome is in (the test runs it afterwards, or it waits for the reply).
TEST(PendenteDoEnvio, DesfechoAntesDaEscritaNaoDeixaNadaParaTrasNemEscreveDuasVezes) {
  for (const auto& c : casos()) {
    MundoDoDitado w;
    teste::Trinco respondido(1);
    std::vector<std::function<void()>> escritas;
    std::vector<std::jthread> linhas;
    const bool guarda = !c.depois.empty();  // a failure waits for the writer, so it must run on its own
    w.s->lancar_escrita = [&](std::function<void()> f) {
      if (!guarda) return escritas.push_back(std::move(f));
      linhas.emplace_back([&respondido, f = std::move(f)] {
        respondido.wait();
        f();
      });
    };
    w.responder = [&](const audio::PedidoDeTranscricao&) {
      EXPECT_TRUE(arquivos(w.m.pasta).empty()) << c.nome;
      respondido.count_down();
      return c.resposta();
    };
    const std::string log = concluir(w);
    for (auto& f : escritas) f();
    linhas.clear();
    EXPECT_EQ(arquivos(w.m.pasta), c.depois) << c.nome;
    EXPECT_EQ(historico::carregar_historico(w.m.pasta).size(), c.no_historico) << c.nome;
    if (guarda) {
      EXPECT_EQ(w.estados().back(), estado_json("erro", {}, c.falha + kGuardado)) << c.nome;
    }
    EXPECT_EQ(log.find("[pendente]"), std::string::npos) << log;
  }
}

// Writer and outcome truly at once, many times: whoever comes last removes the pair.
TEST(PendenteDoEnvio, EscritaEDesfechoAoMesmoTempo) {
  MundoDoDitado w;
  std::vector<std::jthread> linhas;
  w.s->lancar_escrita = [&](std::function<void()> f) { linhas.emplace_back(std::move(f)); };
  w.responder = [](const audio::PedidoDeTranscricao&) { return texto("olá"); };
  for (int i = 0; i < 40; ++i) concluir(w);
  linhas.clear();
  EXPECT_TRUE(arquivos(w.m.pasta).empty());
  EXPECT_EQ(historico::carregar_historico(w.m.pasta).size(), 40u);
}

TEST(PendenteDoEnvio, MetaQueNaoGravaLevaOWavEFalhaSemGuardar) {
  MundoDoDitado w;
  std::filesystem::create_directories(w.m.pasta / "pendentes" / "1a-1.json");  // its metadata cannot go there
  w.responder = [](const audio::PedidoDeTranscricao&) { return falha("servidor: 502"); };
  const std::string log = concluir(w);
  EXPECT_EQ(arquivos(w.m.pasta), std::set<std::string>{"1a-1.json"});  // the WAV went again
  EXPECT_TRUE(historico::carregar_historico(w.m.pasta).empty());
  // The user is told the words are gone, not only why the upload failed.
  EXPECT_EQ(w.estados().back(), estado_json("erro", {}, "servidor: 502" + std::string(kAudioPerdido)));
  EXPECT_NE(log.find("[pendente] nao consegui guardar o audio: "), std::string::npos) << log;
}

// A renewal may wait for its time limit: the recording is on disk before the token is asked for, and a
// renewal put off (the session kept) ends as a kept, failed dictation, with nothing sent.
TEST(PendenteDoEnvio, OParEstaNoDiscoAntesDoTokenEARenovacaoAdiadaOGuarda) {
  MundoDoDitado w;
  std::set<std::string> pedindo_o_token;
  const std::string falha = "sem conexão: o servidor não respondeu a tempo";
  w.s->token_valido = [&]() -> std::expected<std::string, conta::SemToken> {
    pedindo_o_token = arquivos(w.m.pasta);
    return std::unexpected(conta::SemToken{true, falha});
  };
  concluir(w);
  EXPECT_EQ(pedindo_o_token, kPar);
  EXPECT_EQ(arquivos(w.m.pasta), kPar);
  EXPECT_TRUE(w.copia_dos_pedidos().empty());
  EXPECT_EQ(w.estados().back(), estado_json("erro", {}, falha + kGuardado));
  const auto lido = historico::ler_pendente(w.m.pasta, kId);
  ASSERT_TRUE(lido);
  EXPECT_EQ(historico::carregar_historico(w.m.pasta),
            (historico::Lista{{"", 0, lido->first.em, std::string(kId), falha}}));
}

// The history cannot take the listing (a folder in its place): the pair stays for the next start-up, and
// the user is told the audio is kept.
TEST(PendenteDoEnvio, ListagemQueFalhaAindaGuardaOAudio) {
  MundoDoDitado w;
  std::filesystem::create_directories(w.m.pasta / "historico.json" / "dentro");
  w.responder = [](const audio::PedidoDeTranscricao&) { return falha("servidor: 502"); };
  const std::string log = concluir(w);
  EXPECT_EQ(arquivos(w.m.pasta), kPar);
  EXPECT_EQ(w.estados().back(), estado_json("erro", {}, "servidor: 502" + kGuardado));
  EXPECT_NE(log.find("[historico] nao consegui listar o ditado perdido: "), std::string::npos) << log;
}

// The pair of a program killed during its upload: the next start-up lists it, and the Ditado tab's recovery
// sends it once and puts the text in its entry.
TEST(PendenteDoEnvio, ParDeUmProgramaQueMorreuEListadoNaPartidaERecuperado) {
  MundoDoDitado w;
  const std::uint64_t em = segundos_agora(w.m.app) - 60;
  ASSERT_TRUE(historico::gravar_pendente(w.m.pasta, {"1a-9", 2.0f, em, "", "", false, "stt", "limpa"}, "RIFF-ditado"));
  varrer_pendentes_na_partida(w.m.app, w.m.pasta);
  ASSERT_EQ(historico::carregar_historico(w.m.pasta),
            (historico::Lista{{"", 0, em, std::string("1a-9"), std::string(historico::kFechouAntes)}}));

  w.responder = [](const audio::PedidoDeTranscricao&) { return texto("recuperado"); };
  testing::internal::CaptureStderr();
  const auto r = recupera_pendente(w.m.app, w.e, "1a-9");
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(w.copia_dos_pedidos().size(), 1u);
  EXPECT_EQ(historico::carregar_historico(w.m.pasta),
            (historico::Lista{{"recuperado", 0, em, std::nullopt, std::nullopt}}));
  EXPECT_TRUE(arquivos(w.m.pasta).empty());
}

// A recovered text that the history does not store keeps its recording, to be sent again.
TEST(PendenteDoEnvio, RecuperacaoSemOTextoGuardadoMantemOPar) {
  struct Historico {
    std::string nome;
    std::function<void(const std::filesystem::path&)> preparar;
  };
  const std::vector<Historico> historicos{
      {"histórico que não grava",
       [](const std::filesystem::path& p) { std::filesystem::create_directories(p / "historico.json" / "dentro"); }},
      {"nenhum item o nomeia", [](const std::filesystem::path& p) { ASSERT_TRUE(historico::salvar_historico(p, {})); }},
  };
  for (const auto& c : historicos) {
    MundoDoDitado w;
    ASSERT_TRUE(historico::gravar_pendente(w.m.pasta, {"1a-9", 2.0f, 100, "", "", false, "stt", "limpa"}, "RIFF"));
    c.preparar(w.m.pasta);
    w.responder = [](const audio::PedidoDeTranscricao&) { return texto("recuperado"); };
    testing::internal::CaptureStderr();
    const auto r = recupera_pendente(w.m.app, w.e, "1a-9");
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r) << c.nome << ": " << r.error();
    EXPECT_EQ(arquivos(w.m.pasta), (std::set<std::string>{"1a-9.json", "1a-9.wav"})) << c.nome;
  }
}

// Clearing the history takes the recordings its entries named, so none comes back at the next start; the
// pair of an upload still waiting for its answer is not the list's to take: its entry comes with the answer.
TEST(PendenteDoEnvio, LimparOHistoricoLevaAsGravacoesDosItensENadaVoltaNaPartida) {
  MundoDoDitado w;
  const std::uint64_t em = segundos_agora(w.m.app) - 60;
  for (const char* id : {"1a-7", "1a-8"})
    ASSERT_TRUE(historico::gravar_pendente(w.m.pasta, {id, 2.0f, em, "", "", false, "stt", "limpa"}, "RIFF"));
  ASSERT_TRUE(historico::salvar_historico(w.m.pasta, {{"", 0, em, std::string("1a-7"), std::string("servidor: 502")},
                                                      {"já ditado", 5, em, std::nullopt, std::nullopt},
                                                      {"", 0, em, std::string("1a-8"), std::string(historico::kFechouAntes)}}));
  teste::Trinco enviando(1), limpo(1);
  w.responder = [&](const audio::PedidoDeTranscricao&) {
    enviando.count_down();
    limpo.wait();
    return falha("servidor: 502");
  };
  std::jthread conclusao([&] { concluir(w); });
  enviando.wait();
  ASSERT_TRUE(limpar_historico(w.m.app, w.e));
  EXPECT_TRUE(historico::carregar_historico(w.m.pasta).empty());
  EXPECT_EQ(arquivos(w.m.pasta), kPar);
  limpo.count_down();
  conclusao.join();
  const historico::Lista depois = historico::carregar_historico(w.m.pasta);
  ASSERT_EQ(depois.size(), 1u);
  EXPECT_EQ(depois[0].pendente, std::string(kId));
  varrer_pendentes_na_partida(w.m.app, w.m.pasta);
  EXPECT_EQ(historico::carregar_historico(w.m.pasta), depois);
}

// A failed recording whose entry 40 newer dictations pushed out is not listed while the list is full; the
// clearing takes it too, so the empty list stays empty after a restart.
TEST(PendenteDoEnvio, LimparOHistoricoCheioLevaAGravacaoQueSaiuDaLista) {
  MundoDoDitado w;
  const std::uint64_t em = segundos_agora(w.m.app) - 600;
  ASSERT_TRUE(historico::gravar_pendente(w.m.pasta, {"1a-5", 2.0f, em, "", "", false, "stt", "limpa"}, "RIFF"));
  historico::Lista cheia;
  for (std::uint64_t k = 0; k < historico::kMaximoDoHistorico; ++k)
    cheia.push_back({"ditado", 5, em + 60 + k, std::nullopt, std::nullopt});
  ASSERT_TRUE(historico::salvar_historico(w.m.pasta, cheia));
  varrer_pendentes_na_partida(w.m.app, w.m.pasta);
  ASSERT_EQ(historico::carregar_historico(w.m.pasta), cheia);
  ASSERT_EQ(arquivos(w.m.pasta), (std::set<std::string>{"1a-5.json", "1a-5.wav"}));

  ASSERT_TRUE(limpar_historico(w.m.app, w.e));
  EXPECT_TRUE(arquivos(w.m.pasta).empty());
  varrer_pendentes_na_partida(w.m.app, w.m.pasta);
  EXPECT_TRUE(historico::carregar_historico(w.m.pasta).empty());
}

}  // namespace
}  // namespace vozelo::ditado
