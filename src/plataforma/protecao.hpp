// Protection of the kept session at rest: bytes sealed so that only this user on this machine can open
// them again. The Linux port keeps a random key in the user's Secret Service collection and seals with an
// authenticated cipher; it never falls back to plain text, a built-in key or a key file. Any thread but the
// main one should prefer calling it from tasks: both calls block on the platform's key store (briefly) and
// never prompt the user. Failure: a short description of what went wrong (for the log, not for the user).
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace vozelo::plataforma {

// Why sealed bytes did not open.
struct FalhaAoAbrir {
  std::string texto;
  // The key store could not be reached, is locked or is not up yet: the same bytes may open later. False for
  // bytes this user's key did not seal (another user's file, a damaged or foreign file) or a lost key.
  bool passageira = false;
};

class ProtecaoDeSessao {
 public:
  virtual ~ProtecaoDeSessao() = default;
  virtual std::expected<std::string, std::string> proteger(std::string_view claro) = 0;
  virtual std::expected<std::string, FalhaAoAbrir> desproteger(std::string_view selado) = 0;
};

}  // namespace vozelo::plataforma
