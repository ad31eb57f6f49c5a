/*
 * Drives the audio thread through its channel with a fake capture device: start, feed blocks,
 * stop, and compare the recording that comes back. The fixture gives each test a new device list
 * and a new channel, and tests change the device's state to provoke failures. The later tests
 * cover the workspace the thread prepares during a recording so that the stop is quick. Its
 * in-place result has to match `processar_gravacao` byte for byte, which is the reference
 * throughout.
 */
#include <numbers>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "audio/canal_audio.hpp"
#include "audio/wav.hpp"
#include "plataforma/teste/captura_teste.hpp"

namespace vozelo::audio {
namespace {

using plataforma::ConfiguracaoDeEntrada;
using plataforma::FormatoDeAmostra;
using plataforma::teste::CaptadorDeTeste;
using plataforma::teste::DispositivoFalso;

// Offset 40 is where a plain WAV header keeps the size of its data, in bytes. The copy avoids an
// unaligned read and takes the host to be little-endian, as the file is.
std::uint32_t tamanho_dos_dados(const std::string& wav) {
  std::uint32_t v;
  std::memcpy(&v, wav.data() + 40, 4);
  return v;
}

// The phase assumes 48 kHz, whatever rate the samples are later said to have.
std::vector<float> tom(std::size_t n, float amplitude) {
  std::vector<float> v(n);
  for (std::size_t i = 0; i < n; ++i)
    v[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / 48'000.0));
  return v;
}

struct LacoAudio : testing::Test {
  // The order counts: the first device is the default, and tests reach the headset as
  // `dispositivos[1]`. One has no readable name and one has a format that recording refuses.
  std::shared_ptr<CaptadorDeTeste> captador = std::make_shared<CaptadorDeTeste>(std::vector<DispositivoFalso>{
      DispositivoFalso::chamado("Microfone embutido"), DispositivoFalso::chamado("Headset USB"),
      DispositivoFalso::chamado(std::nullopt),
      DispositivoFalso::chamado("I32", ConfiguracaoDeEntrada{1, 48'000, FormatoDeAmostra::I32})});
  // Declared after `captador`, which starts it.
  CanalAudio canal = iniciar_audio(captador);
};

TEST_F(LacoAudio, PararSemIniciarNaoEstavaGravando) {
  EXPECT_EQ(parar_gravacao(canal).error(), "nao estava gravando");
  ASSERT_TRUE(iniciar_gravacao(canal, ""));
  EXPECT_TRUE(parar_gravacao(canal));
  // The stop put the channel back to idle, so a second one fails just like a stop with no start.
  EXPECT_EQ(parar_gravacao(canal).error(), "nao estava gravando");
}

TEST_F(LacoAudio, PararLogoAposIniciarDaCabecalhoSo) {
  ASSERT_TRUE(iniciar_gravacao(canal, ""));
  const auto g = parar_gravacao(canal);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->segundos, 0.0f);
  EXPECT_TRUE(g->silencio);
  // With no samples the WAV is still valid: a header and no data.
  EXPECT_EQ(g->wav.size(), kCabecalhoWav);
  EXPECT_FALSE(captador->aberto());
}

TEST_F(LacoAudio, GravacaoCompletaComCorteESegundos) {
  ASSERT_TRUE(iniciar_gravacao(canal, "Headset USB"));
  EXPECT_EQ(captador->abertos(), (std::vector<std::optional<std::string>>{"Headset USB"}));
  // 0.5 s silence, 1 s tone, 0.5 s silence, in 10 ms blocks.
  std::vector<float> tudo(24'000, 0.0f);
  const auto fala = tom(48'000, 0.3f);
  tudo.insert(tudo.end(), fala.begin(), fala.end());
  tudo.insert(tudo.end(), 24'000, 0.0f);
  // 96,000 samples make 200 blocks of 480, so no block runs past the end.
  for (std::size_t i = 0; i < tudo.size(); i += 480)
    ASSERT_TRUE(captador->alimentar(std::vector<float>(tudo.begin() + i, tudo.begin() + i + 480)));
  // The meter still shows something after the closing silence; the stop is what sets it to zero.
  EXPECT_GT(canal.nivel(), 0.0f);

  const auto g = parar_gravacao(canal);
  ASSERT_TRUE(g) << g.error();
  // The duration is that of the whole recording, 96,000 / 48,000, and not of the part left after
  // the cut.
  EXPECT_FLOAT_EQ(g->segundos, 2.0f);
  EXPECT_FALSE(g->silencio);
  EXPECT_EQ(canal.nivel(), 0.0f);
  // 16,000 samples of speech from sample 8,000, plus 6 frames of margin on each side.
  EXPECT_EQ(tamanho_dos_dados(g->wav), 2u * (16'000 + 2 * 6 * 320));
  // The device is closed by now and refuses the block.
  EXPECT_FALSE(captador->alimentar(std::vector<float>(480, 0.5f)));
}

TEST_F(LacoAudio, SegundoIniciarNaoMexeNoDispositivo) {
  ASSERT_TRUE(iniciar_gravacao(canal, "Microfone embutido"));
  captador->alimentar(std::vector<float>(4'800, 0.2f));
  // Starting while recording succeeds without switching to the other microphone.
  ASSERT_TRUE(iniciar_gravacao(canal, "Headset USB"));
  EXPECT_EQ(captador->abertos().size(), 1u);
  captador->alimentar(std::vector<float>(4'800, 0.2f));
  const auto g = parar_gravacao(canal);
  // Both blocks are in one recording: 9,600 / 48,000 = 0.2, so the second start dropped nothing.
  EXPECT_FLOAT_EQ(g->segundos, 0.2f);
}

TEST_F(LacoAudio, NomeAusenteUsaOPadraoComUmaLinha) {
  testing::internal::CaptureStderr();
  ASSERT_TRUE(iniciar_gravacao(canal, "microfone embutido"));  // case matters
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[audio] microfone 'microfone embutido' nao encontrado, usando o padrao\n");
  EXPECT_EQ(captador->abertos(), (std::vector<std::optional<std::string>>{"Microfone embutido"}));
  ASSERT_TRUE(parar_gravacao(canal));

  testing::internal::CaptureStderr();
  // An empty name asks for the default, so there is nothing to warn about.
  ASSERT_TRUE(iniciar_gravacao(canal, ""));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(parar_gravacao(canal));

  // When the list itself fails, a named microphone is treated as missing and recording goes on
  // with the default.
  captador->estado().falha_da_lista = "servidor fora";
  testing::internal::CaptureStderr();
  ASSERT_TRUE(iniciar_gravacao(canal, "Headset USB"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[audio] microfone 'Headset USB' nao encontrado, usando o padrao\n");
}

TEST_F(LacoAudio, FalhasDeAbertura) {
  EXPECT_EQ(iniciar_gravacao(canal, "I32").error(), "formato de audio nao suportado: I32");
  captador->estado().dispositivos[1].falha_ao_abrir = "recusado pelo servidor";
  EXPECT_EQ(iniciar_gravacao(canal, "Headset USB").error(), "recusado pelo servidor");
  // Each failure is cleared before a later stage is tested, or the earlier one would be reported
  // again.
  captador->estado().dispositivos[1].falha_ao_abrir.reset();
  captador->estado().dispositivos[1].falha_ao_iniciar = "nao iniciou";
  EXPECT_EQ(iniciar_gravacao(canal, "Headset USB").error(), "nao iniciou");
  // The device had been opened before its start failed, so it has to be closed again.
  EXPECT_FALSE(captador->aberto());
  // The start failure is still set, yet this is the error reported: the configuration is read
  // first.
  captador->estado().dispositivos[1].configuracao = std::unexpected("sem configuracao");
  EXPECT_EQ(iniciar_gravacao(canal, "Headset USB").error(), "sem configuracao");
  captador->estado().padrao.reset();
  EXPECT_EQ(iniciar_gravacao(canal, "").error(), "nenhum microfone encontrado");
  // A failed start leaves nothing open.
  EXPECT_EQ(parar_gravacao(canal).error(), "nao estava gravando");
}

// A stream error is logged and the recording goes on; the stop still returns it.
TEST_F(LacoAudio, ErroDoStreamSoNoStderr) {
  ASSERT_TRUE(iniciar_gravacao(canal, ""));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(captador->falhar("estouro"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[audio] erro no stream: estouro\n");
  captador->alimentar(std::vector<float>(480, 0.0f));
  EXPECT_TRUE(parar_gravacao(canal));
}

// The device without a name is left out, and a list that fails gives an empty vector instead of an
// error.
TEST_F(LacoAudio, NomesDosMicrofonesNaOrdemSemOsIlegiveis) {
  EXPECT_EQ(nomes_dos_microfones(*captador), (std::vector<std::string>{"Microfone embutido", "Headset USB", "I32"}));
  captador->estado().falha_da_lista = "x";
  EXPECT_TRUE(nomes_dos_microfones(*captador).empty());
}

TEST_F(LacoAudio, PedidosDeVariasThreadsNaoSeMisturam) {
  std::vector<std::thread> threads;
  std::atomic<int> certos{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      for (int j = 0; j < 50; ++j) {
        auto r = iniciar_gravacao(canal, "");
        if (r) ++certos;
        auto p = parar_gravacao(canal);
        // Another thread may have stopped the shared recording first, so that one error is also a
        // right answer.
        if (p || p.error() == "nao estava gravando") ++certos;
      }
    });
  for (auto& t : threads) t.join();
  // Every start and every stop has to count, 800 in all; a reply handed to the wrong thread would
  // show here.
  EXPECT_EQ(certos.load(), 8 * 50 * 2);
}

TEST(CanalAudio, ThreadTerminaComOUltimoCanalEFechaOMicrofone) {
  auto captador = std::make_shared<CaptadorDeTeste>(std::vector<DispositivoFalso>{DispositivoFalso::chamado("m")});
  {
    auto canal = iniciar_audio(captador);
    ASSERT_TRUE(iniciar_gravacao(canal, ""));
    EXPECT_TRUE(captador->aberto());
  }
  // Nothing waits here, so destroying the last channel has to return with the microphone already
  // closed.
  EXPECT_FALSE(captador->aberto());
}

TEST_F(LacoAudio, GravacaoQueCresceAlemDaSalaDaOsMesmosBytes) {
  // 20 s, far beyond the room the start made ready: the stop gives the bytes of the chain on the same
  // samples, however much of the room the thread had readied meanwhile.
  ASSERT_TRUE(iniciar_gravacao(canal, ""));
  std::vector<float> tudo(24'000, 0.0f);
  const auto fala = tom(20 * 48'000 - 48'000, 0.3f);
  tudo.insert(tudo.end(), fala.begin(), fala.end());
  tudo.insert(tudo.end(), 24'000, 0.0f);
  for (std::size_t i = 0; i < tudo.size(); i += 480) {
    ASSERT_TRUE(captador->alimentar(std::vector<float>(tudo.begin() + i, tudo.begin() + i + 480)));
  }
  const auto g = parar_gravacao(canal);
  ASSERT_TRUE(g) << g.error();
  // The reference takes the same 960,000 samples in one piece, so block limits and growth must
  // leave no trace.
  const auto esperado = processar_gravacao(tudo, 48'000);
  EXPECT_EQ(g->wav, esperado->wav);
  EXPECT_EQ(g->segundos, esperado->segundos);
  EXPECT_EQ(g->silencio, esperado->silencio);
}

TEST(OficinaDaParada, AdiantaAosPoucosECresceODobroDoQuePrecisa) {
  using O = OficinaDaParada;
  OficinaDaParada o;
  EXPECT_EQ(o.pronto(), 0u);
  // 60 s at 48 kHz: 960,000 samples at 16 kHz plus the margin, two bytes each, and the header.
  const std::size_t um_minuto = kCabecalhoWav + 2 * (960'000 + O::kFolgaEmSegundos * 16'000);
  // Each call readies at most one step and returns whether the need is met, so the audio thread is
  // not held up for long. A minute takes two calls.
  EXPECT_FALSE(o.adiantar(60 * 48'000, 48'000));
  EXPECT_EQ(o.pronto(), O::kPasso);
  EXPECT_TRUE(o.adiantar(60 * 48'000, 48'000));
  EXPECT_EQ(o.pronto(), um_minuto);
  EXPECT_TRUE(o.adiantar(60 * 48'000, 48'000));
  EXPECT_TRUE(o.adiantar(0, 48'000));  // a shorter need keeps what is ready
  EXPECT_EQ(o.pronto(), um_minuto);
  // Two minutes still fit the room reserved at twice the need: readying goes on from where it was.
  EXPECT_FALSE(o.adiantar(120 * 48'000, 48'000));
  EXPECT_EQ(o.pronto(), um_minuto + O::kPasso);
  EXPECT_TRUE(o.adiantar(120 * 48'000, 48'000));
  // Five minutes do not: a new room, readied from its start.
  EXPECT_FALSE(o.adiantar(300 * 48'000, 48'000));
  EXPECT_EQ(o.pronto(), O::kPasso);
  // A rate of zero needs no room, so the work is done at once.
  EXPECT_TRUE(o.adiantar(10, 0));
}

TEST(OficinaDaParada, ParadaNoLugarDaOsBytesDaCadeiaELevaASala) {
  // One workspace through every case, readied or not, as the audio thread keeps it; each recording gives
  // the bytes of `processar_gravacao` on the same samples.
  OficinaDaParada o;
  for (const std::uint32_t taxa : {48'000u, 8'000u, 44'100u, 16'000u, 0u}) {
    for (const double segundos : {2.5, 0.0, 0.3, 1.0}) {
      // Nothing readied, a single step, and as many as it takes: the stop must not depend on how
      // far the readying got.
      for (const int adiantar : {0, 1, 100}) {
        // The extra 7 leaves a remainder in the resampling ratios: 2.5 s at 48 kHz is 120,007
        // samples. At a rate of zero it leaves 7 samples, not none.
        const std::size_t n = static_cast<std::size_t>(segundos * taxa) + (segundos > 0.5 ? 7 : 0);
        std::vector<float> amostras(n, 0.0f);
        for (std::size_t i = n / 5; i < n - n / 5; ++i)
          amostras[i] = 0.25f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
        // Computed first, because the in-place form works over `amostras` itself.
        const auto esperado = processar_gravacao(amostras, taxa);
        ASSERT_TRUE(esperado);
        for (int k = 0; k < adiantar && !o.adiantar(n, taxa); ++k) {
        }
        const std::size_t pronto = o.pronto();
        const auto g = processar_gravacao_no_lugar(amostras, taxa, o);
        ASSERT_TRUE(g) << g.error();
        EXPECT_EQ(g->wav, esperado->wav) << taxa << " Hz, " << segundos << " s";
        EXPECT_EQ(g->segundos, esperado->segundos);
        EXPECT_EQ(g->silencio, esperado->silencio);
        // The room left with the WAV, so the workspace starts the next recording with nothing
        // ready.
        EXPECT_EQ(o.pronto(), 0u);
        if (pronto >= g->wav.size()) {
          // The capacity shows that the readied room itself was handed over, with no new
          // allocation of just the needed size.
          EXPECT_GE(g->wav.capacity(), pronto);
        }
      }
    }
  }
}

TEST(OficinaDaParada, UmaGravacaoLongaNaoDeixaSuaSalaParaAProxima) {
  using O = OficinaDaParada;
  OficinaDaParada o;
  // A minute's workspace is kept for the next recording.
  std::vector<float> minuto(60 * 8'000, 0.1f);
  ASSERT_TRUE(processar_gravacao_no_lugar(minuto, 8'000, o));
  // False means nothing was released: this size is within what may be kept.
  EXPECT_FALSE(o.aliviar());
  EXPECT_GT(o.guardado(), 0u);
  // Eleven minutes' is not (below 16 kHz the samples are resampled into the workspace).
  std::vector<float> longa(660 * 8'000, 0.1f);
  ASSERT_TRUE(processar_gravacao_no_lugar(longa, 8'000, o));
  EXPECT_GT(o.guardado(), O::kMaiorGuardado);
  EXPECT_TRUE(o.aliviar());
  EXPECT_LE(o.guardado(), O::kMaiorGuardado);
  // Already within the limit, so a second call has nothing to release.
  EXPECT_FALSE(o.aliviar());
  // And the next recording still gets the same bytes.
  std::vector<float> curta = tom(8'000, 0.3f);
  const auto esperado = processar_gravacao(curta, 8'000);
  EXPECT_EQ(processar_gravacao_no_lugar(curta, 8'000, o)->wav, esperado->wav);
}

TEST_F(LacoAudio, SoUmaGravacaoLongaSoltaAMemoria) {
  // The short recording after the long one must report false again: the flag belongs to one
  // recording and does not stick.
  for (const auto& [segundos, soltou] : {std::pair{2, false}, std::pair{240, true}, std::pair{2, false}}) {
    ASSERT_TRUE(iniciar_gravacao(canal, ""));
    // One second at 48 kHz, so the loop count is the length in seconds.
    const std::vector<float> bloco(48'000, 0.1f);
    for (int i = 0; i < segundos; ++i) ASSERT_TRUE(captador->alimentar(bloco));
    const auto g = parar_gravacao(canal);
    ASSERT_TRUE(g) << g.error();
    EXPECT_EQ(g->soltou_memoria, soltou) << segundos << " s";
  }
}

// With no rate there is no duration to compute: the result is zero seconds, silence and a bare
// header, even though the samples are loud.
TEST(ProcessarGravacao, TaxaZero) {
  const auto g = processar_gravacao(std::vector<float>(10, 0.5f), 0);
  EXPECT_EQ(g->segundos, 0.0f);
  EXPECT_TRUE(g->silencio);
  EXPECT_EQ(g->wav.size(), kCabecalhoWav);
}

}  // namespace
}  // namespace vozelo::audio
