// Usage statistics, "estatisticas.json": totals, the figures of the latest day, the run of consecutive days,
// the last 90 days and the dictations per hour, all days and hours counted at UTC-3. The dictation adds
// itself with `registrar_ditado` and writes with `gravar_estatisticas`, both under the `estatisticas` lock;
// the panel reads `ler_estatisticas` with the derived figures. Pure except the file functions, which block
// on the disk; any thread. No synchronisation mark: the file is never uploaded.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/registro.hpp"
#include "lib/loja.hpp"

namespace vozelo::estatisticas {

struct Dia {
  std::int64_t dia = 0;  // days since 1970 at UTC-3
  std::uint64_t ditados = 0;
  std::uint64_t palavras = 0;
  double segundos_falados = 0.0;
  bool operator==(const Dia&) const = default;
};

struct Estatisticas {
  std::uint64_t ditados = 0;
  std::uint64_t palavras = 0;
  double segundos_falados = 0.0;
  std::uint64_t ms_ciclo = 0;  // saturates instead of wrapping
  std::int64_t dia = 0;
  std::uint64_t ditados_hoje = 0;
  std::uint64_t palavras_hoje = 0;
  std::uint64_t dias_seguidos = 0;
  std::vector<Dia> dias;
  std::array<std::uint64_t, 24> horas{};
  bool operator==(const Estatisticas&) const = default;
};


inline constexpr std::size_t kMaximoDeDias = 90;
inline constexpr double kPalavrasPorMinutoNoTeclado = 40.0;

// Counts one dictation of the final `texto`, `segundos` of recording (negative, NaN or infinite count as 0),
// `ms` of processing, at Unix time `agora`.
void registrar_ditado(Estatisticas& e, std::string_view texto, float segundos, std::uint64_t ms, std::int64_t agora);

std::size_t contar_palavras(std::string_view texto);

// "estatisticas.json" as its record reads, or nothing when it is absent or does not read.
std::optional<Estatisticas> ler_arquivo_de_estatisticas(const std::filesystem::path& pasta_de_dados);

// The store of "estatisticas.json", judged by that reading (kept in `lido` when given).
lib::DeclaracaoDeLoja declaracao_das_estatisticas(std::optional<Estatisticas>* lido = nullptr);
// The same, or an empty record. Never fails.
Estatisticas carregar_estatisticas(const std::filesystem::path& pasta_de_dados);
// Writes "estatisticas.json" and its backup copy. Failure: the system's text.
std::expected<void, std::string> gravar_estatisticas(const std::filesystem::path& pasta_de_dados,
                                                     const Estatisticas& e);

// What the panel reads (`ler_estatisticas`): the record's ten keys, then the figures derived from them.
struct EstatisticasLidas : Estatisticas {
  // Typing the words at `kPalavrasPorMinutoNoTeclado`, less the time spent speaking and processing; never below 0.
  double segundos_economizados = 0.0;
  std::uint64_t media_ms = 0;
  double palavras_por_minuto = 0.0;
  double ppm_teclado = kPalavrasPorMinutoNoTeclado;
};

EstatisticasLidas estatisticas_lidas(const Estatisticas& e);

}  // namespace vozelo::estatisticas

namespace vozelo::base::json {

template <class T, std::size_t N>
struct Conversor<std::array<T, N>> {
  static std::expected<std::array<T, N>, std::string> ler(const Valor& v) {
    const Lista* l = v.lista();
    if (!l || l->size() != N) return std::unexpected(tipo_invalido(v, fmt::format("uma lista de {} itens", N)));
    std::array<T, N> saida{};
    for (std::size_t k = 0; k < N; ++k) {
      auto x = Conversor<T>::ler((*l)[k]);
      if (!x) return std::unexpected(fmt::format("no item {}: {}", k, x.error()));
      saida[k] = std::move(*x);
    }
    return saida;
  }
  static Valor escrever(const std::array<T, N>& xs) {
    Lista l;
    for (const T& x : xs) l.push_back(Conversor<T>::escrever(x));
    return Valor(std::move(l));
  }
};

template <>
struct Descricao<vozelo::estatisticas::Dia> {
  using D = vozelo::estatisticas::Dia;
  static constexpr auto campos = std::tuple{campo("dia", &D::dia), campo("ditados", &D::ditados),
                                            campo("palavras", &D::palavras),
                                            campo("segundos_falados", &D::segundos_falados)};
};

template <>
struct Descricao<vozelo::estatisticas::Estatisticas> {
  using E = vozelo::estatisticas::Estatisticas;
  static constexpr auto campos = std::tuple{
      campo("ditados", &E::ditados),           campo("palavras", &E::palavras),
      campo("segundos_falados", &E::segundos_falados), campo("ms_ciclo", &E::ms_ciclo),
      campo("dia", &E::dia),                   campo("ditados_hoje", &E::ditados_hoje),
      campo("palavras_hoje", &E::palavras_hoje), campo("dias_seguidos", &E::dias_seguidos),
      campo("dias", &E::dias),                 campo("horas", &E::horas)};
};

template <>
struct Descricao<vozelo::estatisticas::EstatisticasLidas> {
  using L = vozelo::estatisticas::EstatisticasLidas;
  static constexpr auto campos = std::tuple_cat(
      campos_herdados<L>(Descricao<vozelo::estatisticas::Estatisticas>::campos),
      std::tuple{campo("segundos_economizados", &L::segundos_economizados), campo("media_ms", &L::media_ms),
                 campo("palavras_por_minuto", &L::palavras_por_minuto), campo("ppm_teclado", &L::ppm_teclado)});
};

}  // namespace vozelo::base::json
