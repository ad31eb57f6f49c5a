/*
 * Turns each block from the microphone into mono samples and a new level. `receber_amostras` picks
 * the sample type, then one pass under the capture lock converts, mixes, cleans and stores each
 * frame while gathering the peak and the sum of squares. The level is computed from these after
 * the lock is released, starting from the previous level.
 */
#include "audio/recepcao.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

namespace vozelo::audio {

Captura::Captura(std::uint32_t taxa_do_dispositivo) : taxa(taxa_do_dispositivo) {
  // At 48,000 Hz this is 384,000 floats; a longer capture reallocates under the lock.
  amostras.reserve(static_cast<std::size_t>(taxa_do_dispositivo) * 8);
}

std::string nome_do_formato(plataforma::FormatoDeAmostra f) {
  using F = plataforma::FormatoDeAmostra;
  switch (f) {
    case F::I8: return "I8";
    case F::I16: return "I16";
    case F::I32: return "I32";
    case F::I64: return "I64";
    case F::U8: return "U8";
    case F::U16: return "U16";
    case F::U32: return "U32";
    case F::U64: return "U64";
    case F::F32: return "F32";
    case F::F64: return "F64";
  }
  return "?";
}

float para_float(float a) { return a; }
float para_float(std::int16_t a) { return static_cast<float>(a) / 32767.0f; }
float para_float(std::uint16_t a) { return (static_cast<float>(a) - 32767.5f) / 32767.5f; }

float proximo_nivel(float atual, float pico, float soma_dos_quadrados, std::size_t contagem) {
  if (contagem == 0) return atual;
  const float rms = std::sqrt(soma_dos_quadrados / static_cast<float>(contagem));
  const float bruto = std::clamp((0.4f * pico + 0.6f * rms) * 7.0f, 0.0f, 1.0f);
  // The power lifts low values: peak 0.1 and RMS 0.05 give 0.49 above and about 0.63 here.
  const float alvo = std::pow(bruto, 0.65f);
  if (!std::isfinite(alvo)) return std::isfinite(atual) ? atual : 0.0f;
  // The negated range test also catches a NaN current level, which takes the target at once.
  if (!(atual >= 0.0f && atual <= 1.0f) || atual < alvo) return alvo;
  // With a target of 0, a level of 1.0 falls to 0.8, 0.64 and 0.512 over three blocks.
  return 0.2f * alvo + 0.8f * atual;
}

namespace {

float saneada(float mono) {
  if (std::isnan(mono)) return 0.0f;
  if (std::isinf(mono)) return mono > 0 ? 1.0f : -1.0f;
  return mono;
}

template <class T>
void receber(Captura& captura, std::atomic<float>& nivel, std::uint16_t canais, std::span<const T> bloco) {
  // Zero channels would keep `i` from advancing in the loop below.
  if (canais == 0) return;
  float pico = 0.0f;
  float soma = 0.0f;
  std::size_t contagem = 0;
  {
    std::lock_guard trava(captura.trava);
    for (std::size_t i = 0; i < bloco.size(); i += canais) {
      // Five samples on two channels make three frames; the last holds one sample, halved.
      const std::size_t fim = std::min(bloco.size(), i + canais);
      float total = 0.0f;
      for (std::size_t j = i; j < fim; ++j) total += para_float(bloco[j]);
      const float mono = saneada(total / static_cast<float>(canais));
      captura.amostras.push_back(mono);
      pico = std::max(pico, std::fabs(mono));
      soma += mono * mono;
      ++contagem;
    }
  }
  if (contagem > 0)
    nivel.store(proximo_nivel(nivel.load(std::memory_order_relaxed), pico, soma, contagem),
                std::memory_order_relaxed);
}

}  // namespace

void receber_amostras(Captura& captura, std::atomic<float>& nivel, std::uint16_t canais,
                      const plataforma::BlocoDeAmostras& bloco) {
  std::visit([&](auto amostras) { receber(captura, nivel, canais, amostras); }, bloco);
}

}  // namespace vozelo::audio
