// The audio hot paths: the chain run at the stop of a recording (resample, silence test, trim, WAV) as the
// audio thread runs it (in place, into the workspace it made ready while recording), the FLAC encoding of
// a long recording from its WAV's sample bytes, and the capture callback for one 10 ms block.
#include <numbers>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "audio/canal_audio.hpp"
#include "audio/recepcao.hpp"
#include "audio/wav.hpp"
#ifdef VOZELO_BENCH_LINUX
#include "plataforma/linux/flac.hpp"
#endif

namespace {

using namespace vozelo;

// Speech-like audio: half a second of silence at each end around a tone with a slow tremolo.
std::vector<float> gravacao(std::size_t segundos, std::uint32_t taxa) {
  std::vector<float> v(segundos * taxa, 0.0f);
  for (std::size_t i = taxa / 2; i + taxa / 2 < v.size(); ++i) {
    const double t = static_cast<double>(i) / taxa;
    const double tremolo = 0.6 + 0.4 * std::sin(2 * std::numbers::pi * 3.0 * t);
    v[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 220.0 * t) * tremolo);
  }
  return v;
}

void BM_CadeiaDaParada(benchmark::State& estado) {
  const auto amostras = gravacao(static_cast<std::size_t>(estado.range(0)), 48'000);
  std::vector<float> captura;
  audio::OficinaDaParada oficina;
  for (auto _ : estado) {
    estado.PauseTiming();
    captura.assign(amostras.begin(), amostras.end());
    while (!oficina.adiantar(captura.size(), 48'000)) {
    }
    estado.ResumeTiming();
    auto g = audio::processar_gravacao_no_lugar(captura, 48'000, oficina);
    benchmark::DoNotOptimize(g);
    estado.PauseTiming();
    { auto descartada = std::move(g); }
    estado.ResumeTiming();
  }
  estado.SetLabel(std::to_string(estado.range(0)) + " s a 48 kHz");
}
BENCHMARK(BM_CadeiaDaParada)->Arg(10)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond);

#ifdef VOZELO_BENCH_LINUX
void BM_Flac(benchmark::State& estado) {
  const auto wav = *audio::escrever_wav(gravacao(static_cast<std::size_t>(estado.range(0)), 16'000));
  const std::span<const std::uint8_t> pcm(reinterpret_cast<const std::uint8_t*>(wav.data()) + audio::kCabecalhoWav,
                                          wav.size() - audio::kCabecalhoWav);
  plataforma::linux::CodificadorFlacLinux flac;
  std::size_t bytes = 0;
  for (auto _ : estado) {
    auto r = flac.codificar_pcm16({1, 16'000, 16, 4096}, pcm);
    bytes = r->size();
    benchmark::DoNotOptimize(r);
  }
  estado.SetLabel(std::to_string(estado.range(0)) + " s a 16 kHz, " + std::to_string(bytes) + " bytes");
}
BENCHMARK(BM_Flac)->Arg(70)->Arg(120)->Unit(benchmark::kMillisecond);
#endif

void BM_CallbackBloco10ms(benchmark::State& estado) {
  const auto canais = static_cast<std::uint16_t>(estado.range(0));
  std::vector<float> bloco(480u * canais);
  for (std::size_t i = 0; i < bloco.size(); ++i) bloco[i] = 0.2f * static_cast<float>(std::sin(0.05 * i));
  audio::Captura captura(48'000);
  std::atomic<float> nivel{0.0f};
  const plataforma::BlocoDeAmostras b{std::span<const float>(bloco)};
  for (auto _ : estado) {
    if (captura.amostras.size() + 480 > captura.amostras.capacity()) {
      estado.PauseTiming();
      captura.amostras.clear();  // keeps its room: the callback never allocates while there is room
      estado.ResumeTiming();
    }
    audio::receber_amostras(captura, nivel, canais, b);
  }
  estado.SetLabel(std::to_string(canais) + " canal(is)");
}
BENCHMARK(BM_CallbackBloco10ms)->Arg(1)->Arg(2)->Unit(benchmark::kNanosecond);

}  // namespace
