// The worst pictures inside the decoder's bounds that also fit the 4 MiB a page may send: 4096 x 4096 pixels
// (16 megapixels) as a 1-bit BMP (2 MiB) and as the PNG made from it; decoded alone, and decoded and
// re-encoded as the profile picture's save does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "perfil/decodificador.hpp"
#include "perfil/imagem.hpp"

namespace {

using namespace vozelo::perfil;

void le(std::string& s, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 1-bit BMP of 4096 x 4096 with a busy pattern, so its PNG stays large but within the 4 MiB a page may send.
const std::string& bmp_maximo() {
  static const std::string bmp = [] {
    constexpr std::uint32_t lado = 4096, passo = lado / 8;
    std::string s = "BM";
    le(s, 14 + 40 + 8 + passo * lado, 4);
    le(s, 0, 4);
    le(s, 14 + 40 + 8, 4);
    le(s, 40, 4);
    le(s, lado, 4);
    le(s, lado, 4);
    le(s, 1, 2);
    le(s, 1, 2);
    le(s, 0, 4);
    le(s, passo * lado, 4);
    le(s, 2835, 4);
    le(s, 2835, 4);
    le(s, 2, 4);
    le(s, 0, 4);
    le(s, 0x00000000, 4);
    le(s, 0x00FFFFFF, 4);
    for (std::uint32_t y = 0; y < lado; ++y)
      for (std::uint32_t x = 0; x < passo; ++x) s += static_cast<char>((x * 37u) ^ ((y / 8) * 11u));
    return s;
  }();
  return bmp;
}

const std::string& png_maximo() {
  static const std::string png = *para_png(bmp_maximo());
  return png;
}

void BM_DecodificarBmpMaximo(benchmark::State& estado) {
  for (auto _ : estado) benchmark::DoNotOptimize(decodificar_imagem(bmp_maximo()));
  estado.SetLabel(std::to_string(bmp_maximo().size()) + " bytes");
}
BENCHMARK(BM_DecodificarBmpMaximo)->Unit(benchmark::kMillisecond);

void BM_DecodificarPngMaximo(benchmark::State& estado) {
  if (!png_disponivel()) {
    estado.SkipWithError("sem PNG nesta construção");
    return;
  }
  if (!decodificar_imagem(png_maximo())) {
    estado.SkipWithError("o PNG não decodificou");
    return;
  }
  for (auto _ : estado) benchmark::DoNotOptimize(decodificar_imagem(png_maximo()));
  estado.SetLabel(std::to_string(png_maximo().size()) + " bytes");
}
BENCHMARK(BM_DecodificarPngMaximo)->Unit(benchmark::kMillisecond);

void BM_FotoMaximaParaPng(benchmark::State& estado) {
  for (auto _ : estado) benchmark::DoNotOptimize(para_png(bmp_maximo()));
}
BENCHMARK(BM_FotoMaximaParaPng)->Unit(benchmark::kMillisecond);

}  // namespace
