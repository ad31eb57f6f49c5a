// The quota kept in memory (`cota_atual` of the account state): its read from the server, its publication
// to the windows ("vozelo:cota"), and the command that refreshes and returns it. Any thread but the main
// one for the calls that reach the server (they block up to 10 s).
#pragma once

#include <optional>

#include "base/json.hpp"
#include "conta/conta.hpp"
#include "nuvem/cota.hpp"

namespace vozelo::conta {

// Given a quota: keeps it (an answer without `admin` keeps the flag known), then emits "vozelo:cota" with
// what is kept. Given none: nothing.
void publicar_cota(Conta& conta, const std::optional<nuvem::Cota>& cota);

// Reads the quota from the server and publishes it; failures are only logged ("[cota] nao consegui ler:").
void atualizar_cota(Conta& conta);

// The command `conta_cota`: refreshes, then the kept quota or null. Never fails.
base::json::Valor conta_cota(Conta& conta);

}  // namespace vozelo::conta
