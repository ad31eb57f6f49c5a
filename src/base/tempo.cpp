/*
 * Works out day numbers and times of day by moving a Unix time three hours back and dividing with
 * rounding towards minus infinity, so that instants before 1970 still fall on the right day. The
 * text and hour helpers reuse the same split into fields, and the clock object forwards to the
 * standard clocks.
 */
#include "base/tempo.hpp"

#include <thread>

#include <fmt/format.h>

namespace vozelo::base {
namespace {

constexpr std::int64_t kFuso = 3 * 3600;  // UTC-3
constexpr std::int64_t kDia = 86400;

// C++ division drops the fraction towards zero, so an inexact quotient of operands with opposite
// signs is lowered by one: piso(-1, 86400) is -1, where plain division gives 0. `b` must not be
// zero.
std::int64_t piso(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::int64_t agora_em_ms() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return ms < 0 ? 0 : ms;
}

std::uint64_t agora_em_segundos() { return static_cast<std::uint64_t>(agora_em_ms() / 1000); }

HoraDoDia hora_utc3(std::int64_t unix_ms) {
  const std::int64_t segundos = piso(unix_ms, 1000);
  // Stays within 0 to 999 for negative times too: -1 ms gives second -1 and 999 ms.
  const int ms = static_cast<int>(unix_ms - segundos * 1000);
  // For unix_ms = 0 the shifted time is -10800 s, which lies in day -1, so `do_dia` is 75600 and
  // the result is 21:00:00.
  const std::int64_t do_dia = (segundos - kFuso) - piso(segundos - kFuso, kDia) * kDia;
  return HoraDoDia{static_cast<int>(do_dia / 3600), static_cast<int>(do_dia % 3600 / 60),
                   static_cast<int>(do_dia % 60), ms};
}

std::string prefixo_hora(std::int64_t unix_ms) {
  const HoraDoDia h = hora_utc3(unix_ms);
  return fmt::format("{:02}:{:02}:{:02}.{:03}", h.horas, h.minutos, h.segundos, h.milissegundos);
}

std::int64_t dia_utc3(std::int64_t unix_segundos) { return piso(unix_segundos - kFuso, kDia); }

int hora_do_dia_utc3(std::int64_t unix_segundos) {
  return hora_utc3(unix_segundos * 1000).horas;
}

std::chrono::steady_clock::time_point RelogioDoSistema::monotono() const {
  return std::chrono::steady_clock::now();
}

void RelogioDoSistema::esperar(std::chrono::milliseconds duracao) { std::this_thread::sleep_for(duracao); }

Relogio& relogio_do_sistema() {
  static RelogioDoSistema relogio;
  return relogio;
}

}  // namespace vozelo::base
