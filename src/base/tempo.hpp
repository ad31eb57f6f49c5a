// Time as the program counts it: Unix seconds and milliseconds from the system clock, the time of day and
// the day number at a fixed UTC-3 (no daylight-saving rule, the system's zone is never read), and an
// injectable clock so that code waiting for time can be tested without sleeping. Any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace vozelo::base {

// The current time in whole Unix seconds; 0 when the system clock reads earlier than 1970.
std::uint64_t agora_em_segundos();

// The current time in Unix milliseconds; 0 when the system clock reads earlier than 1970.
std::int64_t agora_em_ms();

struct HoraDoDia {
  int horas, minutos, segundos, milissegundos;
};

// Time of day at UTC-3 of a Unix time in milliseconds (negative values count back, with floor division).
HoraDoDia hora_utc3(std::int64_t unix_ms);

// "HH:MM:SS.mmm" of `hora_utc3`.
std::string prefixo_hora(std::int64_t unix_ms);

// Day number at UTC-3: days since 1970-01-01 UTC-3, floor division, so t = 0 is day -1.
std::int64_t dia_utc3(std::int64_t unix_segundos);

// Hour of the day (0-23) at UTC-3 of a Unix time in seconds.
int hora_do_dia_utc3(std::int64_t unix_segundos);

// A clock that tests can drive. `monotono` never goes back; `esperar` blocks the calling thread for a while
// (a test clock advances instead of sleeping).
class Relogio {
 public:
  virtual ~Relogio() = default;
  virtual std::int64_t unix_ms() const = 0;
  virtual std::chrono::steady_clock::time_point monotono() const = 0;
  virtual void esperar(std::chrono::milliseconds duracao) = 0;
};

// The real clock.
class RelogioDoSistema final : public Relogio {
 public:
  std::int64_t unix_ms() const override { return agora_em_ms(); }
  std::chrono::steady_clock::time_point monotono() const override;
  void esperar(std::chrono::milliseconds duracao) override;
};

// One shared instance of the real clock (it has no state).
Relogio& relogio_do_sistema();

}  // namespace vozelo::base
