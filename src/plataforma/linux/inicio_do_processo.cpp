// The process start time (see inicio_do_processo.hpp).
#include "plataforma/linux/inicio_do_processo.hpp"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

namespace vozelo::plataforma::linux_ {

std::optional<std::uint64_t> tiques_de_inicio(std::string_view linha) {
  const auto fecha = linha.rfind(')');
  if (fecha == std::string_view::npos) return std::nullopt;
  std::string_view resto = linha.substr(fecha + 1);
  // The fields after the name start at the third ("state"); the start time is the 22nd.
  for (int campo = 3;; ++campo) {
    const auto inicio = resto.find_first_not_of(' ');
    if (inicio == std::string_view::npos) return std::nullopt;
    resto.remove_prefix(inicio);
    // Without a further space the field runs to the end of the text.
    const auto fim = std::min(resto.find(' '), resto.size());
    if (campo == 22) {
      std::uint64_t tiques = 0;
      const auto [p, erro] = std::from_chars(resto.data(), resto.data() + fim, tiques);
      // The whole field must be digits: "12x" or a number too large for 64 bits gives none.
      if (erro != std::errc() || p != resto.data() + fim) return std::nullopt;
      return tiques;
    }
    resto.remove_prefix(fim);
  }
}

std::optional<std::chrono::nanoseconds> idade_do_processo() {
  // Not an ifstream: its descriptor would be inheritable while it is open.
  std::FILE* f = std::fopen("/proc/self/stat", "re");
  if (!f) return std::nullopt;
  // A longer line is cut at 1023 bytes, which does no harm while the 22nd field lies before the
  // cut.
  char bloco[1024];
  const bool leu = std::fgets(bloco, sizeof bloco, f) != nullptr;
  std::fclose(f);
  if (!leu) return std::nullopt;
  const std::string linha(bloco);
  const auto tiques = tiques_de_inicio(linha);
  const long por_segundo = sysconf(_SC_CLK_TCK);
  // CLOCK_BOOTTIME also counts time spent suspended, as the start time in /proc does;
  // CLOCK_MONOTONIC would leave it out and make the age too short after a suspend.
  timespec agora{};
  if (!tiques || por_segundo <= 0 || clock_gettime(CLOCK_BOOTTIME, &agora) != 0) return std::nullopt;
  const auto desde_o_boot = std::chrono::seconds(agora.tv_sec) + std::chrono::nanoseconds(agora.tv_nsec);
  const auto partida = std::chrono::nanoseconds(static_cast<std::int64_t>(*tiques) * 1'000'000'000 / por_segundo);
  // With 100 ticks per second, a start at tick 12345 is 123.45 s after boot; if the clock now
  // reads 200 s, the age is 76.55 s. The max keeps the result from going below zero.
  return std::max(std::chrono::nanoseconds(0), desde_o_boot - partida);
}

}  // namespace vozelo::plataforma::linux_
