/*
 * Joins two statistics records without counting shared dictations twice. The day lists are united
 * first, and the totals are then raised to the sum of the united days where that is larger than
 * either side's. The average, latest day, run of days and hours follow from those results.
 */
#include "estatisticas/mescla.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vozelo::sincronia {

using estatisticas::Dia;
using estatisticas::Estatisticas;

namespace {

// An unsigned sum that wrapped is smaller than either operand.
std::uint64_t somar(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t s = a + b;
  return s < a ? UINT64_MAX : s;
}

// The larger, a NaN losing to any number.
double maior(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::max(a, b);
}

}  // namespace

std::optional<Estatisticas> mesclar_estatisticas(const Estatisticas& m, const Estatisticas& a) {
  // Past this line `a.ditados` is at least 1, which the division further down relies on.
  if (a.ditados <= m.ditados) return std::nullopt;

  std::vector<Dia> dias = m.dias;
  for (const Dia& d : a.dias) {
    // For a day on both sides the entry with more dictations replaces the other whole; a tie keeps
    // the machine's.
    auto achado = std::find_if(dias.begin(), dias.end(), [&](const Dia& x) { return x.dia == d.dia; });
    if (achado == dias.end())
      dias.push_back(d);
    else if (achado->ditados < d.ditados)
      *achado = d;
  }
  std::stable_sort(dias.begin(), dias.end(), [](const Dia& x, const Dia& y) { return x.dia < y.dia; });

  // Summed before the list is cut to 90 days, so the days about to be dropped still count.
  std::uint64_t soma_ditados = 0, soma_palavras = 0;
  double soma_segundos = 0.0;
  for (const Dia& d : dias) {
    soma_ditados = somar(soma_ditados, d.ditados);
    soma_palavras = somar(soma_palavras, d.palavras);
    soma_segundos += d.segundos_falados;
  }

  Estatisticas r;
  r.ditados = std::max({soma_ditados, m.ditados, a.ditados});
  r.palavras = std::max({soma_palavras, m.palavras, a.palavras});
  r.segundos_falados = maior(maior(soma_segundos, m.segundos_falados), a.segundos_falados);
  if (std::isnan(r.segundos_falados)) r.segundos_falados = 0.0;  // the file never holds a null

  if (dias.size() > estatisticas::kMaximoDeDias)
    dias.erase(dias.begin(), dias.end() - static_cast<std::ptrdiff_t>(estatisticas::kMaximoDeDias));

  const Estatisticas& s = m.ditados > 0 ? m : a;
  // The quotient fits 64 bits; the product saturates like every `ms_ciclo`.
  const std::uint64_t media = s.ms_ciclo / s.ditados;
  // Scales one side's average to the merged count: 9000 ms over 3 dictations is 3000, and 10
  // merged dictations give 30000.
  r.ms_ciclo = r.ditados != 0 && media > UINT64_MAX / r.ditados ? UINT64_MAX : media * r.ditados;

  r.dia = std::max(m.dia, a.dia);
  // The machine's counters of the day apply only if its day is the latest; otherwise the day list
  // decides, or 0.
  const bool maquina_atual = m.dia >= a.dia;
  const auto hoje = std::find_if(dias.begin(), dias.end(), [&](const Dia& d) { return d.dia == r.dia; });
  if (hoje != dias.end()) {
    r.ditados_hoje = maquina_atual ? std::max(m.ditados_hoje, hoje->ditados) : hoje->ditados;
    r.palavras_hoje = maquina_atual ? std::max(m.palavras_hoje, hoje->palavras) : hoje->palavras;
  } else {
    r.ditados_hoje = maquina_atual ? m.ditados_hoje : 0;
    r.palavras_hoje = maquina_atual ? m.palavras_hoje : 0;
  }

  std::uint64_t seguidos = dias.empty() ? 0 : 1;
  // Walks back from the newest day: 10, 11, 13, 14, 15 gives 3. The INT64_MIN test keeps the
  // subtraction from overflowing.
  for (std::size_t k = dias.size(); k >= 2; --k) {
    if (dias[k - 1].dia == INT64_MIN || dias[k - 2].dia != dias[k - 1].dia - 1) break;
    ++seguidos;
  }
  r.dias_seguidos = std::max({m.dias_seguidos, a.dias_seguidos, seguidos});

  for (std::size_t h = 0; h < r.horas.size(); ++h) r.horas[h] = std::max(m.horas[h], a.horas[h]);
  r.dias = std::move(dias);
  return r;
}

}  // namespace vozelo::sincronia
