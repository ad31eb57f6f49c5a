// `token_valido`: the access token of the kept session, renewed first when it has 120 seconds or less to
// live (or is empty).
//
// Renewals are single-flight: while one renewal of a session is in flight, every other caller holding the
// same session waits for it and gets its outcome, so a burst of callers sends one request and never spends
// the rotating refresh token twice. The outcome is applied only if the kept session is still the one the
// renewal started from: a sign-out or a new sign-in meanwhile wins, and the renewal's result is dropped.
// Only a refusal of the refresh token (a 4xx other than 408 and 429) or a missing refresh token signs the
// user out (file deleted, session cleared, "vozelo:conta" emitted). No connection, a time limit, a 5xx or
// an unreadable reply keep the session and give no token for this call; the next call tries again.
// `pedir_token` tells the caller which of the two it was, so a caller with the user's words at hand keeps them
// when the session is only out of reach, and asks for a sign-in only when it is gone.
//
// Blocking: waits for the renewal request (the client's 60 s at most). Any thread but the main one.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "conta/conta.hpp"

namespace vozelo::conta {

inline constexpr std::uint64_t kMargemDeRenovacao = 120;  // seconds

// The token, or why there is none (conta/conta.hpp, `SemToken`).
std::expected<std::string, SemToken> pedir_token(Conta& conta);

// The token, or nothing, whatever the reason.
std::optional<std::string> token_valido(Conta& conta);

// A call with `token` was refused because the server no longer knows the session: signed out as a refused
// renewal is ("vozelo:conta" emitted, so the panel asks for a sign-in), unless the kept session has moved on
// from that token meanwhile. Any thread; writes the session file.
void sessao_desconhecida(Conta& conta, std::string_view token);

}  // namespace vozelo::conta
