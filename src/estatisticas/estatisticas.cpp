/*
 * Keeps the dictation figures and their JSON file. Each dictation is folded in one call into the
 * totals, the latest day, the day list and the hour table, and integer sums clamp instead of
 * wrapping. Reading back treats an absent and an unreadable file alike, and the derived figures
 * are computed on demand from the plain record, which is all that gets written.
 */
#include "estatisticas/estatisticas.hpp"

#include <cmath>
#include <limits>

#include "base/tempo.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace vozelo::estatisticas {
namespace {

namespace json = base::json;
constexpr std::string_view kArquivo = "estatisticas.json";

// Compares `b` with the room left above `a`; adding first would already have wrapped.
std::uint64_t somar(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

// Counts entries into a run of non-space characters, so "ola  mundo" gives 2 despite the double
// space, and a dash standing alone between spaces counts as a word.
std::size_t contar_palavras(std::string_view texto) {
  std::size_t palavras = 0;
  bool dentro = false;
  std::size_t pos = 0;
  while (auto p = base::proximo_ponto(texto, pos)) {
    const bool espaco = base::e_espaco_unicode(*p);
    if (!espaco && !dentro) ++palavras;
    dentro = !espaco;
  }
  return palavras;
}

void registrar_ditado(Estatisticas& e, std::string_view texto, float segundos, std::uint64_t ms, std::int64_t agora) {
  const std::uint64_t palavras = contar_palavras(texto);
  const std::int64_t d = base::dia_utc3(agora);
  const int h = base::hora_do_dia_utc3(agora);
  if (d == e.dia) {
    e.ditados_hoje = somar(e.ditados_hoje, 1);
    e.palavras_hoje = somar(e.palavras_hoje, palavras);
  } else {
    // With 100 stored, day 101 extends the run; any other day, an earlier one included, restarts
    // it at 1.
    e.dias_seguidos = e.dia == d - 1 ? somar(e.dias_seguidos, 1) : 1;
    e.dia = d;
    e.ditados_hoje = 1;
    e.palavras_hoje = palavras;
  }
  e.ditados = somar(e.ditados, 1);
  e.palavras = somar(e.palavras, palavras);
  // An infinite length would be written as null and make the whole file unreadable.
  const double s = (std::isfinite(segundos) && segundos > 0.0f) ? static_cast<double>(segundos) : 0.0;
  e.segundos_falados += s;
  e.ms_ciclo = somar(e.ms_ciclo, ms);
  e.horas[static_cast<std::size_t>(h)] = somar(e.horas[static_cast<std::size_t>(h)], 1);
  // Looks only at the last entry, which is enough while days arrive in order.
  if (!e.dias.empty() && e.dias.back().dia == d) {
    Dia& ultimo = e.dias.back();
    ultimo.ditados = somar(ultimo.ditados, 1);
    ultimo.palavras = somar(ultimo.palavras, palavras);
    ultimo.segundos_falados += s;
  } else {
    e.dias.push_back({d, 1, palavras, s});
  }
  if (e.dias.size() > kMaximoDeDias)
    e.dias.erase(e.dias.begin(), e.dias.end() - static_cast<std::ptrdiff_t>(kMaximoDeDias));
}

std::optional<Estatisticas> ler_arquivo_de_estatisticas(const std::filesystem::path& pasta_de_dados) {
  const auto texto = lib::ler_arquivo_de_dados(pasta_de_dados, kArquivo);
  if (!texto) return std::nullopt;
  auto lido = json::ler_de_texto<Estatisticas>(*texto);
  if (!lido) return std::nullopt;
  return std::move(*lido);
}

Estatisticas carregar_estatisticas(const std::filesystem::path& pasta_de_dados) {
  return ler_arquivo_de_estatisticas(pasta_de_dados).value_or(Estatisticas{});
}

std::expected<void, std::string> gravar_estatisticas(const std::filesystem::path& pasta_de_dados,
                                                     const Estatisticas& e) {
  return lib::gravar_arquivo_de_dados(pasta_de_dados, kArquivo, json::texto_bonito(e));
}

EstatisticasLidas estatisticas_lidas(const Estatisticas& e) {
  EstatisticasLidas lidas;
  static_cast<Estatisticas&>(lidas) = e;
  // A record without dictations would divide by zero here.
  lidas.media_ms = e.ditados > 0 ? e.ms_ciclo / e.ditados : 0;
  // For example, 400 words take 600 s to type at 40 per minute; with 200 s spoken and 20000 ms
  // processed, 380 s are saved.
  const double economizados = static_cast<double>(e.palavras) / kPalavrasPorMinutoNoTeclado * 60.0 -
                              (static_cast<double>(e.ms_ciclo) / 1000.0 + e.segundos_falados);
  lidas.segundos_economizados = economizados > 0.0 ? economizados : 0.0;
  lidas.palavras_por_minuto =
      e.segundos_falados > 0.0 ? static_cast<double>(e.palavras) / (e.segundos_falados / 60.0) : 0.0;
  return lidas;
}

lib::DeclaracaoDeLoja declaracao_das_estatisticas(std::optional<Estatisticas>* lido) {
  return {kArquivo, lib::julgar_com(&ler_arquivo_de_estatisticas, lido)};
}

}  // namespace vozelo::estatisticas
