// From the key's release to the upload request being ready: the stop chain on the captured buffer, the
// choice and encoding of what goes up (FLAC above 2 MiB where the Linux encoder is built in), and the
// request itself. Outside the timing, what happens before the release: the capture buffer filled (by the
// callback, in the program) and the stop's workspace made ready while the recording runs
// (`OficinaDaParada::adiantar`, as the audio thread does). Warm: the capture buffer and the workspace kept
// between dictations, as the program keeps them. Cold: the first dictation of a process, every buffer new
// and the memory freed by the earlier ones given back to the system (`malloc_trim`), so that its pages
// come fresh; with and without the readying during the recording.
#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

void devolver_memoria_ao_sistema() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void soltura_ate_pedido(benchmark::State& estado, bool frio, bool adiantada) {
  const auto amostras = fala(static_cast<std::size_t>(estado.range(0)), 48'000);
  auto flac = codificador();
  const audio::DestinoDaTranscricao destino{"http://127.0.0.1:9", "chave"};
  std::vector<float> captura;
  audio::OficinaDaParada oficina;
  for (auto _ : estado) {
    estado.PauseTiming();
    if (frio) {
      std::vector<float>().swap(captura);
      oficina = audio::OficinaDaParada();
      devolver_memoria_ao_sistema();
    }
    captura.assign(amostras.begin(), amostras.end());
    while (adiantada && !oficina.adiantar(captura.size(), 48'000)) {
    }
    estado.ResumeTiming();
    auto g = audio::processar_gravacao_no_lugar(captura, 48'000, oficina);
    audio::PedidoDeTranscricao p{audio::preparar_envio_audio(std::move(g->wav), *flac),
                                 {"", "", true, false, g->segundos, "stt", "limpa"}, "1a-0", false};
    auto pedido = audio::pedido_de_transcricao(destino, "tok", std::move(p));
    benchmark::DoNotOptimize(pedido);
    estado.PauseTiming();
    { auto descartado = std::move(pedido); }  // the upload's memory goes back outside the timing
    estado.ResumeTiming();
  }
  estado.SetLabel(std::to_string(estado.range(0)) + " s a 48 kHz" + (frio ? ", frio" : "") +
                  (adiantada ? "" : ", sem adiantar"));
}

void BM_SolturaAtePedido(benchmark::State& estado) { soltura_ate_pedido(estado, false, true); }
BENCHMARK(BM_SolturaAtePedido)->Arg(10)->Arg(60)->Arg(120)->Arg(600)->Unit(benchmark::kMillisecond);

// Second argument: 1 with the workspace made ready during the recording (the program), 0 without.
void BM_SolturaAtePedidoFrio(benchmark::State& estado) { soltura_ate_pedido(estado, true, estado.range(1) != 0); }
BENCHMARK(BM_SolturaAtePedidoFrio)->Args({60, 1})->Args({60, 0})->Unit(benchmark::kMillisecond);

}  // namespace
