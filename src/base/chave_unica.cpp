/*
 * Builds keys from the clock and a process-wide counter, and checks whether a text has that shape.
 * The counter keeps keys distinct when two calls read the same nanosecond.
 */
#include "base/chave_unica.hpp"

#include <atomic>
#include <chrono>

#include <fmt/format.h>

namespace vozelo::base {
namespace {
std::atomic<std::uint64_t> contador_de_chaves{0};
}

std::string chave_unica_de(std::uint64_t unix_ns, std::uint64_t contador) {
  return fmt::format("{:x}-{:x}", unix_ns, contador);
}

std::string chave_unica() {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // A clock set before 1970 gives a negative count, which becomes 0 instead of wrapping to a huge
  // number.
  return chave_unica_de(ns < 0 ? 0 : static_cast<std::uint64_t>(ns), contador_de_chaves.fetch_add(1));
}

bool tem_forma_de_chave(std::string_view t) {
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  const auto traco = t.find('-');
  // Each side needs 1 to 16 digits, the most a 64-bit value takes in hexadecimal. "1a-0" passes;
  // "-0" and "1A-0" fail.
  if (traco == std::string_view::npos || traco == 0 || traco + 1 == t.size() || traco > 16 ||
      t.size() - traco - 1 > 16)
    return false;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (i != traco && !hex(t[i])) return false;
  return true;
}

}  // namespace vozelo::base
