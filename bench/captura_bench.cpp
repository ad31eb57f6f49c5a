// From the key press to the capture running: the `iniciar_gravacao` round trip through the audio thread
// with the PulseAudio capture facility, against the server of the session (the default source). Each stop
// runs outside the timing. The first start of a process also connects to the server; it is reported apart,
// as the counter `primeira_ms`. Without a reachable server the benchmark is skipped; to run it on a machine
// without one: `tests/ambiente.sh build/bench/bench/vozelo_bench --benchmark_filter=InicioDaCaptura`.
#include <benchmark/benchmark.h>

#ifdef VOZELO_BENCH_LINUX

#include <chrono>
#include <memory>
#include <string>

#include "audio/canal_audio.hpp"
#include "plataforma/linux/captura_pulse.hpp"

namespace {

using namespace vozelo;

void BM_InicioDaCaptura(benchmark::State& estado) {
  auto captador = std::make_shared<plataforma::linux::CaptadorPulse>();
  // A probe of its own, so that the timed starts find no connection made by it.
  if (!plataforma::linux::CaptadorPulse().dispositivo_padrao()) {
    estado.SkipWithError("sem servidor PulseAudio alcançável (ou sem fonte padrão); rode pelo tests/ambiente.sh");
    return;
  }
  const audio::CanalAudio canal = audio::iniciar_audio(captador);

  const auto antes = std::chrono::steady_clock::now();
  const auto primeira = audio::iniciar_gravacao(canal, "");
  const double primeira_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - antes).count();
  if (!primeira) {
    estado.SkipWithError(("a captura não começou: " + primeira.error()).c_str());
    return;
  }
  (void)audio::parar_gravacao(canal);

  for (auto _ : estado) {
    const auto iniciada = audio::iniciar_gravacao(canal, "");
    estado.PauseTiming();
    if (!iniciada) {
      estado.SkipWithError(("a captura não começou: " + iniciada.error()).c_str());
      break;
    }
    const auto parada = audio::parar_gravacao(canal);
    benchmark::DoNotOptimize(parada);
    estado.ResumeTiming();
  }
  estado.counters["primeira_ms"] = primeira_ms;
  estado.SetLabel("fonte padrão do servidor");
}
// A fixed count: each stop (outside the timing) waits for what the server still holds.
BENCHMARK(BM_InicioDaCaptura)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

#endif
