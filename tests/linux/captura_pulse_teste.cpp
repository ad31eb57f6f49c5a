// The audio thread over the PulseAudio server that tests/ambiente.sh starts. Speech made by espeak-ng at
// 48 kHz is played into a null sink of our own whose monitor, remapped into an ordinary source, is the
// default microphone; a null source stands for a second, silent microphone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "apoio/arquivos.hpp"
#include "apoio/pasta_temporaria.hpp"
#include "apoio/processo_filho.hpp"
#include "audio/amostras.hpp"
#include "audio/canal_audio.hpp"
#include "audio/comandos.hpp"
#include "audio/wav.hpp"
#include "plataforma/linux/captura_pulse.hpp"

namespace vozelo::plataforma::linux {
namespace {

int rodar(const std::string& comando) { return std::system((comando + " >/dev/null 2>&1").c_str()); }

using vozelo::teste::ler;

class CapturaPulse : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (rodar("pactl info") != 0) return;
    pasta_ = new teste::PastaTemporaria();
    const auto p = pasta_->caminho();
    ok_ = rodar("pactl load-module module-null-sink sink_name=fala_48k rate=48000 channels=1 format=float32le") == 0 &&
          rodar("pactl load-module module-remap-source master=fala_48k.monitor source_name=mic_fala channels=1 "
                "source_properties=device.description=Microfone-de-fala") == 0 &&
          rodar("pactl load-module module-null-source source_name=mic_mudo rate=48000 channels=1 "
                "'description=\"Microfone mudo\"'") == 0 &&
          rodar("pactl set-default-source mic_fala") == 0 &&
          rodar(fmt::format("espeak-ng -v pt-br -w '{}' 'Olá, isto é um teste do microfone.'", (p / "e.wav").string())) == 0 &&
          // Half a second of silence first, and the speech's own trailing silence cut off, so the speech
          // runs up to the last sample that is played.
          rodar(fmt::format("sox '{}' -r 48000 -c 1 -b 16 '{}' reverse silence 1 0.005 0.5% reverse pad 0.5 0",
                            (p / "e.wav").string(), (p / "fala.wav").string())) == 0 &&
          rodar(fmt::format("sox -n -r 48000 -c 1 -b 16 '{}' trim 0 1", (p / "mudo.wav").string())) == 0;
  }
  static void TearDownTestSuite() {
    delete pasta_;
    pasta_ = nullptr;
  }
  void SetUp() override {
    if (!ok_) GTEST_SKIP() << "sem servidor PulseAudio de teste";
  }

  static void tocar(const char* arquivo) {
    ASSERT_EQ(rodar(fmt::format("paplay --device=fala_48k '{}'", (pasta_->caminho() / arquivo).string())), 0);
  }

  // The trimmed length (in 16 kHz samples) of the speech file itself: from 6 frames before its first voiced
  // frame to its very end, where the speech still runs.
  static std::size_t esperado_da_fala() {
    const auto wav = audio::ler_wav(ler(pasta_->caminho() / "fala.wav"));
    std::vector<float> f;
    for (const auto a : wav->amostras) f.push_back(static_cast<float>(a) / 32767.0f);
    const auto r = audio::reamostrar_16k(f, 48'000);
    const auto cortado = audio::cortar_silencio(r);
    EXPECT_EQ(cortado.data() + cortado.size(), r.data() + r.size()) << "a fala deveria ir até o fim do arquivo";
    return cortado.size();
  }

  std::shared_ptr<CaptadorPulse> captador = std::make_shared<CaptadorPulse>();
  static inline teste::PastaTemporaria* pasta_ = nullptr;
  static inline bool ok_ = false;
};

std::size_t amostras_do_wav(const std::string& wav) { return (wav.size() - audio::kCabecalhoWav) / 2; }

TEST_F(CapturaPulse, ListaAsFontesPelaDescricaoSemMonitores) {
  const auto nomes = audio::nomes_dos_microfones(*captador);
  EXPECT_NE(std::find(nomes.begin(), nomes.end(), "Microfone-de-fala"), nomes.end());
  EXPECT_NE(std::find(nomes.begin(), nomes.end(), "Microfone mudo"), nomes.end());
  for (const auto& n : nomes) EXPECT_EQ(n.find("Monitor of"), std::string::npos) << n;
  base::json::Lista lista;
  for (const auto& n : nomes) lista.emplace_back(n);
  EXPECT_EQ(audio::listar_microfones(*captador), base::json::Valor(lista));
  const auto padrao = captador->dispositivo_padrao();
  ASSERT_TRUE(padrao);
  EXPECT_EQ(padrao->nome(), "Microfone-de-fala");
  const auto config = padrao->configuracao_padrao();
  ASSERT_TRUE(config);
  EXPECT_EQ(config->taxa, 48'000u);
  EXPECT_EQ(config->canais, 1);
  EXPECT_EQ(config->formato, FormatoDeAmostra::F32);
}

TEST_F(CapturaPulse, FalaGravadaPelaThreadDeAudioSaiCortadaNasPontas) {
  auto canal = audio::iniciar_audio(captador);
  ASSERT_TRUE(audio::iniciar_gravacao(canal, ""));
  tocar("fala.wav");
  // Stopped right when the speech ends: what the server still held must come along.
  const auto g = audio::parar_gravacao(canal);
  ASSERT_TRUE(g) << g.error();
  EXPECT_FALSE(g->silencio);
  const auto esperado = esperado_da_fala();
  const auto obtido = amostras_do_wav(g->wav);
  // Frame alignment moves each end by up to one 20 ms frame; a tail left in the server would be missing.
  EXPECT_GE(obtido + 2 * 320, esperado);
  EXPECT_LE(obtido, esperado + 2 * 320 + 6 * 320);
  EXPECT_GT(g->segundos, static_cast<float>(esperado) / 16'000.0f - 0.05f);
  EXPECT_EQ(canal.nivel(), 0.0f);
}

TEST_F(CapturaPulse, SoSilencioDaSilencio) {
  auto canal = audio::iniciar_audio(captador);
  ASSERT_TRUE(audio::iniciar_gravacao(canal, ""));
  tocar("mudo.wav");
  const auto g = audio::parar_gravacao(canal);
  ASSERT_TRUE(g) << g.error();
  EXPECT_TRUE(g->silencio);
  EXPECT_GT(g->segundos, 0.9f);
  EXPECT_EQ(g->wav.size(), audio::kCabecalhoWav);
}

TEST_F(CapturaPulse, NomeAusenteGravaDoPadraoComALinha) {
  auto canal = audio::iniciar_audio(captador);
  testing::internal::CaptureStderr();
  const auto r = audio::iniciar_gravacao(canal, "Microfone que não existe");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[audio] microfone 'Microfone que não existe' nao encontrado, usando o padrao\n");
  ASSERT_TRUE(r) << r.error();
  tocar("fala.wav");
  const auto g = audio::parar_gravacao(canal);
  ASSERT_TRUE(g) << g.error();
  EXPECT_FALSE(g->silencio);
}

TEST_F(CapturaPulse, MicrofonePeloNomeGravaDele) {
  auto canal = audio::iniciar_audio(captador);
  ASSERT_TRUE(audio::iniciar_gravacao(canal, "Microfone mudo"));
  tocar("fala.wav");  // goes to the default microphone, not to this one
  const auto g = audio::parar_gravacao(canal);
  ASSERT_TRUE(g) << g.error();
  EXPECT_TRUE(g->silencio);
  EXPECT_GT(g->segundos, 1.0f);
}

// The microphone in use goes away in the middle of a recording (its module unloaded: the server moves the
// stream to the default source) or is suspended: the recording so far comes back, with what happened.
TEST_F(CapturaPulse, MicrofoneQueSaiOuPausaNoMeioDizOQueHouve) {
  struct Caso {
    const char* nome;
    const char* comando;  // {} is the module's index
    const char* aviso;
  };
  const Caso casos[] = {{"descarregado", "pactl unload-module {}", "o microfone mudou no meio do ditado"},
                        {"suspenso", "pactl suspend-source mic_passageiro 1", "o microfone parou no meio do ditado"}};
  for (const auto& c : casos) {
    const std::string modulo = vozelo::teste::saida_de_comando(
        "pactl load-module module-null-source source_name=mic_passageiro rate=48000 channels=1 "
        "description=Microfone-passageiro");
    ASSERT_FALSE(modulo.empty()) << c.nome;
    auto canal = audio::iniciar_audio(captador);
    ASSERT_TRUE(audio::iniciar_gravacao(canal, "Microfone-passageiro")) << c.nome;
    tocar("mudo.wav");  // a second goes by on the microphone
    ASSERT_EQ(rodar(fmt::format(fmt::runtime(c.comando), modulo)), 0) << c.nome;
    const auto g = audio::parar_gravacao(canal);
    (void)rodar("pactl suspend-source mic_passageiro 0");
    (void)rodar("pactl unload-module " + modulo);
    ASSERT_TRUE(g) << c.nome << ": " << g.error();
    EXPECT_EQ(g->aviso, std::optional<std::string>(c.aviso)) << c.nome;
    EXPECT_GT(g->segundos, 0.9f) << c.nome;
  }
  // Nothing happens to the microphone: nothing is said.
  auto canal = audio::iniciar_audio(captador);
  ASSERT_TRUE(audio::iniciar_gravacao(canal, ""));
  tocar("mudo.wav");
  const auto g = audio::parar_gravacao(canal);
  ASSERT_TRUE(g) << g.error();
  EXPECT_EQ(g->aviso, std::nullopt);
}

}  // namespace
}  // namespace vozelo::plataforma::linux
