// The cues really reach the audio server: each one is recorded from the monitor of the test session's null
// sink ("vozelo_teste") and must be a non-silent signal of about the cue's length. Without a server the
// player stays silent and harmless.
#include <gtest/gtest.h>

#include <pulse/simple.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "lib/sons.hpp"
#include "plataforma/linux/som_pulse.hpp"

namespace vozelo::plataforma {
namespace {

constexpr int kTaxa = 44100;

// Records the sink's monitor, mono at 44,100 Hz, until a sound has come and gone: the first and last samples
// above a small threshold, in samples. Reading is paced by the audio arriving, and gives up after `limite`
// samples of recording without a complete sound.
class Gravador {
 public:
  Gravador() {
    const pa_sample_spec formato{PA_SAMPLE_S16LE, kTaxa, 1};
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.fragsize = 441 * 2;  // 10 ms pieces
    int erro = 0;
    s_ = pa_simple_new(nullptr, "vozelo-teste", PA_STREAM_RECORD, "vozelo_teste.monitor", "monitor", &formato,
                       nullptr, &buffer, &erro);
  }
  ~Gravador() {
    if (s_) pa_simple_free(s_);
  }
  bool pronto() const { return s_ != nullptr; }

  struct Trecho {
    long primeiro = -1, ultimo = -1;
    long duracao() const { return ultimo - primeiro + 1; }
  };

  std::optional<Trecho> ate_o_som_acabar(long limite) {
    constexpr int kLimiar = 8;
    constexpr long kSilencioDepois = kTaxa / 2;
    Trecho t;
    std::vector<std::int16_t> bloco(441);
    for (long lidas = 0; lidas < limite; lidas += static_cast<long>(bloco.size())) {
      int erro = 0;
      if (pa_simple_read(s_, bloco.data(), bloco.size() * 2, &erro) < 0) return std::nullopt;
      for (std::size_t i = 0; i < bloco.size(); ++i) {
        if (std::abs(int{bloco[i]}) <= kLimiar) continue;
        const long n = lidas + static_cast<long>(i);
        if (t.primeiro < 0) t.primeiro = n;
        t.ultimo = n;
      }
      if (t.primeiro >= 0 && lidas + static_cast<long>(bloco.size()) - t.ultimo > kSilencioDepois) return t;
    }
    return std::nullopt;
  }

 private:
  pa_simple* s_ = nullptr;
};

// Keeps the null sink rendering only a few milliseconds ahead, with a stream of silence at low latency. An idle
// null sink renders two seconds ahead into its monitor, and when a new stream arrives it rewinds: what the
// monitor had already handed out is not recorded again, which cuts the start off a cue.
class SilencioDeFundo {
 public:
  SilencioDeFundo() {
    const pa_sample_spec formato{PA_SAMPLE_S16LE, kTaxa, 1};
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = 441;  // 5 ms
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    int erro = 0;
    s_ = pa_simple_new(nullptr, "vozelo-teste", PA_STREAM_PLAYBACK, nullptr, "silencio", &formato, nullptr,
                       &buffer, &erro);
    if (!s_) return;
    fio_ = std::jthread([this](std::stop_token parar) {
      const std::vector<std::int16_t> zeros(220);
      int erro_na_escrita = 0;
      while (!parar.stop_requested())
        if (pa_simple_write(s_, zeros.data(), zeros.size() * 2, &erro_na_escrita) < 0) return;
    });
  }
  ~SilencioDeFundo() {
    fio_ = {};
    if (s_) pa_simple_free(s_);
  }
  bool pronto() const { return s_ != nullptr; }

 private:
  pa_simple* s_ = nullptr;
  std::jthread fio_;
};

struct Caso {
  const char* nome;
  double segundos;
};

class SomPulse : public ::testing::TestWithParam<Caso> {};

TEST_P(SomPulse, OAvisoToca) {
  const Caso caso = GetParam();
  const auto wav = lib::bytes_do_som(caso.nome);
  ASSERT_FALSE(wav.empty());

  TocadorPulse tocador;
  ASSERT_TRUE(tocador.esperar_servidor()) << "sem servidor de áudio na sessão de teste";
  SilencioDeFundo fundo;
  ASSERT_TRUE(fundo.pronto());
  Gravador gravador;
  ASSERT_TRUE(gravador.pronto());

  tocador.tocar(wav);
  const auto trecho = gravador.ate_o_som_acabar(10 * kTaxa);
  ASSERT_TRUE(trecho) << "nenhum som gravado de " << caso.nome;
  const double segundos = static_cast<double>(trecho->duracao()) / kTaxa;
  // The sine-power envelope keeps the first and last few milliseconds under the threshold, and the monitor
  // may still miss a few milliseconds at the start.
  EXPECT_GT(segundos, caso.segundos * 0.8) << caso.nome;
  EXPECT_LT(segundos, caso.segundos * 1.1 + 0.02) << caso.nome;
}

INSTANTIATE_TEST_SUITE_P(Avisos, SomPulse,
                         ::testing::Values(Caso{"abrir", 0.095}, Caso{"fechar", 0.095}, Caso{"tecla", 0.028},
                                           Caso{"certo", 0.190}, Caso{"abertura", 2.6}),
                         [](const auto& teste) { return std::string(teste.param.nome); });

TEST(SomPulseSemServidor, TocarVoltaEmSilencio) {
  vozelo::teste::PastaTemporaria pasta;
  // A socket that nobody listens on any more.
  const std::string caminho = (pasta / "pulse-morto").string();
  {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un end{};
    end.sun_family = AF_UNIX;
    ASSERT_LT(caminho.size(), sizeof end.sun_path);
    std::copy(caminho.begin(), caminho.end(), end.sun_path);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&end), sizeof end), 0);
    close(fd);
  }
  const char* antes = std::getenv("PULSE_SERVER");
  const std::string guardado = antes ? antes : "";
  setenv("PULSE_SERVER", ("unix:" + caminho).c_str(), 1);

  {
    TocadorPulse tocador;
    for (const char* nome : {"abrir", "fechar", "tecla", "certo", "abertura"}) tocador.tocar(lib::bytes_do_som(nome));
    EXPECT_FALSE(tocador.esperar_servidor());
    tocador.tocar(lib::bytes_do_som("abrir"));
    EXPECT_FALSE(tocador.esperar_servidor());
  }
  // Bytes that are no WAV at all play nothing either.
  {
    TocadorPulse tocador;
    const std::uint8_t lixo[] = {'R', 'I', 'F', 'F', 1, 2, 3};
    tocador.tocar(lixo);
    tocador.tocar({});
  }

  if (antes) setenv("PULSE_SERVER", guardado.c_str(), 1);
  else unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace vozelo::plataforma
