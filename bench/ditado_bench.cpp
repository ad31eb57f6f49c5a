// From the key's release to the upload request being ready: the stop chain on the captured buffer, the
// choice and encoding of what goes up (FLAC above 2 MiB where the Linux encoder is built in), and the
// request itself. Warm: the audio thread's workspace kept between dictations, as the program does. Cold: a
// fresh workspace at each stop, as the first dictation of a process.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "audio/canal_audio.hpp"
#include "audio/envio.hpp"
#include "audio/transcricao.hpp"
#ifdef VOZELO_BENCH_LINUX
#include "plataforma/linux/flac.hpp"
#endif

namespace {

using namespace vozelo;

std::vector<float> fala(std::size_t segundos, std::uint32_t taxa) {
  std::vector<float> v(segundos * taxa, 0.0f);
  for (std::size_t i = taxa / 2; i + taxa / 2 < v.size(); ++i) {
    const double t = static_cast<double>(i) / taxa;
    v[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 220.0 * t) *
                              (0.6 + 0.4 * std::sin(2 * std::numbers::pi * 3.0 * t)));
  }
  return v;
}

class SemFlac final : public plataforma::CodificadorFlac {
 public:
  std::expected<std::string, plataforma::FalhaFlac> codificar(const plataforma::FormatoFlac&,
                                                              std::span<const std::int32_t>) override {
    return std::unexpected(plataforma::FalhaFlac{plataforma::FalhaFlac::Etapa::configuracao, "sem"});
  }
};

std::unique_ptr<plataforma::CodificadorFlac> codificador() {
#ifdef VOZELO_BENCH_LINUX
  return std::make_unique<plataforma::linux::CodificadorFlacLinux>();
#else
  return std::make_unique<SemFlac>();
#endif
}

void soltura_ate_pedido(benchmark::State& estado, bool frio) {
  const auto amostras = fala(static_cast<std::size_t>(estado.range(0)), 48'000);
  auto flac = codificador();
  const audio::DestinoDaTranscricao destino{"http://127.0.0.1:9", "chave"};
  std::vector<float> oficina;
  for (auto _ : estado) {
    if (frio) {
      estado.PauseTiming();
      std::vector<float>().swap(oficina);
      estado.ResumeTiming();
    }
    auto g = audio::processar_gravacao(amostras, 48'000, oficina);
    audio::PedidoDeTranscricao p{audio::preparar_envio_audio(std::move(g->wav), *flac),
                                 {"", "", true, false, g->segundos, "stt", "limpa"}, "1a-0", false};
    auto pedido = nuvem::pedido_de_transcricao(destino, "tok", std::move(p));
    benchmark::DoNotOptimize(pedido);
  }
  estado.SetLabel(std::to_string(estado.range(0)) + " s a 48 kHz" + (frio ? ", frio" : ""));
}

void BM_SolturaAtePedido(benchmark::State& estado) { soltura_ate_pedido(estado, false); }
BENCHMARK(BM_SolturaAtePedido)->Arg(10)->Arg(60)->Arg(120)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_SolturaAtePedidoFrio(benchmark::State& estado) { soltura_ate_pedido(estado, true); }
BENCHMARK(BM_SolturaAtePedidoFrio)->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace
