#include "audio/amostras.hpp"

#include <algorithm>
#include <cmath>

namespace vozelo::audio {

std::vector<float> reamostrar_16k(std::span<const float> amostras, std::uint32_t taxa) {
  std::vector<float> saida;
  reamostrar_16k_em(amostras, taxa, saida);
  return saida;
}

namespace {

// The interpolation itself, shared by the copying and the in-place forms so that both give the same bits.
// `saida` may be `entrada` when the rate is at or above 16 kHz: output sample i reads input samples at
// floor(i * ratio) >= i and the next one, none of which an earlier output sample overwrote.
void interpolar(const float* entrada, std::size_t tamanho, double razao, float* saida, std::size_t n) {
  const std::size_t ultimo = tamanho - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const double pos = static_cast<double>(i) * razao;
    // pos is never negative, so truncation is the floor; floor(i * ratio) never passes the last index
    // because n = floor(len / ratio), and the min guards rounding.
    const auto k = std::min(static_cast<std::size_t>(pos), ultimo);
    const auto fracao = static_cast<float>(pos - static_cast<double>(k));
    const float atual = entrada[k];
    const float proxima = k < ultimo ? entrada[k + 1] : atual;
    saida[i] = (proxima - atual) * fracao + atual;
  }
}

double razao_de(std::uint32_t taxa) { return static_cast<double>(taxa) / static_cast<double>(kTaxaDeEnvio); }

std::size_t tamanho_em_16k(std::size_t tamanho, double razao) {
  return static_cast<std::size_t>(std::floor(static_cast<double>(tamanho) / razao));
}

}  // namespace

void reamostrar_16k_em(std::span<const float> amostras, std::uint32_t taxa, std::vector<float>& saida) {
  saida.clear();
  if (amostras.empty() || taxa == 0) return;
  if (taxa == kTaxaDeEnvio) {
    saida.assign(amostras.begin(), amostras.end());
    return;
  }
  const double razao = razao_de(taxa);
  saida.resize(tamanho_em_16k(amostras.size(), razao));
  interpolar(amostras.data(), amostras.size(), razao, saida.data(), saida.size());
}

void reamostrar_16k_no_lugar(std::vector<float>& amostras, std::uint32_t taxa) {
  if (taxa < kTaxaDeEnvio) {
    std::vector<float> saida;
    reamostrar_16k_em(amostras, taxa, saida);
    amostras.swap(saida);
    return;
  }
  if (amostras.empty() || taxa == kTaxaDeEnvio) return;
  const double razao = razao_de(taxa);
  const std::size_t n = tamanho_em_16k(amostras.size(), razao);
  interpolar(amostras.data(), amostras.size(), razao, amostras.data(), n);
  amostras.resize(n);
}

double raiz_media_quadratica(std::span<const float> amostras) {
  if (amostras.empty()) return 0.0;
  // Four running sums in a fixed order: the same bits everywhere, without one long chain of additions.
  double soma[4] = {0.0, 0.0, 0.0, 0.0};
  const std::size_t n = amostras.size();
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4)
    for (std::size_t j = 0; j < 4; ++j)
      soma[j] += static_cast<double>(amostras[i + j]) * static_cast<double>(amostras[i + j]);
  for (; i < n; ++i) soma[0] += static_cast<double>(amostras[i]) * static_cast<double>(amostras[i]);
  return std::sqrt(((soma[0] + soma[1]) + (soma[2] + soma[3])) / static_cast<double>(n));
}

bool e_silencio(std::span<const float> amostras) {
  // Written as "not at or above" so that a value that is not a number counts as silence, never as speech.
  return amostras.empty() || !(raiz_media_quadratica(amostras) >= static_cast<double>(kLimiarDeSilencio));
}

std::span<const float> cortar_silencio(std::span<const float> amostras) {
  std::vector<double> niveis;
  return cortar_silencio(amostras, niveis);
}

std::span<const float> cortar_silencio(std::span<const float> amostras, std::vector<double>& niveis) {
  niveis.clear();
  if (amostras.empty()) return {};
  const std::size_t quadros = (amostras.size() + kQuadroDeCorte - 1) / kQuadroDeCorte;
  niveis.resize(quadros);
  for (std::size_t q = 0; q < quadros; ++q) {
    const auto inicio = q * kQuadroDeCorte;
    const auto tamanho = std::min(kQuadroDeCorte, amostras.size() - inicio);
    niveis[q] = raiz_media_quadratica(amostras.subspan(inicio, tamanho));
  }
  const auto vozeado = [](double nivel) { return nivel >= static_cast<double>(kLimiarDeVoz); };
  const auto primeiro = std::find_if(niveis.begin(), niveis.end(), vozeado);
  if (primeiro == niveis.end()) return {};
  const auto ultimo = std::find_if(niveis.rbegin(), niveis.rend(), vozeado);
  const auto f = static_cast<std::size_t>(primeiro - niveis.begin());
  const auto l = static_cast<std::size_t>(niveis.rend() - ultimo) - 1;
  const std::size_t inicio = (f > kMargemAntes ? f - kMargemAntes : 0) * kQuadroDeCorte;
  const std::size_t fim = std::min((l + kMargemDepois + 1) * kQuadroDeCorte, amostras.size());
  return amostras.subspan(inicio, fim - inicio);
}

}  // namespace vozelo::audio
