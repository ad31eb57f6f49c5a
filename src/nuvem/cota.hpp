// The weekly usage quota as the backend reports it (`Cota`), its strict reading, its written form, and the
// one sentence shown when it is exhausted. Pure; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <tuple>

#include "base/registro.hpp"

namespace vozelo::nuvem {

struct Cota {
  std::optional<std::int64_t> teto;
  std::int64_t usadas = 0;
  std::optional<std::int64_t> restantes;
  std::optional<std::string> reinicia_em;
  std::optional<std::string> aviso;
  std::optional<std::string> motivo;
  bool proximo_bloqueado = false;
  bool sem_limpeza = false;
  std::optional<std::int64_t> teto_duro;
  bool admin = false;  // the account may read the service's dashboard (absent: false)
  // Whether the answer carried `admin` at all. Not written: an answer without the flag says nothing of it,
  // so the account keeps the flag it knows (Conta::trocar_cota).
  bool admin_dito = false;

  bool operator==(const Cota&) const = default;
};

// `usadas` and `proximo_bloqueado` required; null only in the optional fields; no fraction in an integer.
// `admin_dito` tells whether `admin` was there.
std::expected<Cota, std::string> ler_cota(const base::json::Valor& v);

// An RFC 3339 date-time with its offset, as Unix milliseconds.
std::optional<std::int64_t> ler_rfc3339(std::string_view texto);

// The user's sentence for an exhausted quota, given the current Unix time in milliseconds.
std::string mensagem_de_cota_estourada(const Cota& cota, std::int64_t agora_ms);

}  // namespace vozelo::nuvem

template <>
struct vozelo::base::json::Descricao<vozelo::nuvem::Cota> {
  using C = vozelo::nuvem::Cota;
  static constexpr auto campos = std::tuple{
      campo("teto", &C::teto),
      campo("usadas", &C::usadas),
      campo("restantes", &C::restantes),
      campo("reinicia_em", &C::reinicia_em),
      campo("aviso", &C::aviso),
      campo("motivo", &C::motivo),
      campo("proximo_bloqueado", &C::proximo_bloqueado),
      campo("sem_limpeza", &C::sem_limpeza),
      campo("teto_duro", &C::teto_duro),
      campo("admin", &C::admin),
  };
};

// Every place that reads a `Cota` inside another record goes through the strict reader.
template <>
struct vozelo::base::json::Conversor<vozelo::nuvem::Cota> {
  static std::expected<vozelo::nuvem::Cota, std::string> ler(const Valor& v) { return vozelo::nuvem::ler_cota(v); }
  static Valor escrever(const vozelo::nuvem::Cota& c) { return para_valor(c); }
};
