// `carregar_painel_admin`: the whole dashboard in one reply. One valid token for every call, then its
// procedures sent together over the shared client; the first failure abandons the others (cancelled, their
// replies never read) and is the command's message, unchanged. The single-row procedures give their first
// row or the record's default. Keeps nothing, writes nothing, logs nothing; only `token_valido` may renew
// or drop the kept session.
//
// Blocking: the calling task drives every request itself (the client's `enviar_juntos`), so it starts no
// task or thread and holds no lock while the requests run. Any thread but the main one.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "conta/conta.hpp"
#include "painel/registros.hpp"

namespace vozelo::painel {

inline constexpr std::string_view kEntreNaSuaConta = "entre na sua conta.";

struct Consulta {
  std::string_view procedimento;
  base::json::Valor parametros;
};

// The twelve calls in their order, each with its own parameter object.
std::vector<Consulta> consultas_do_painel(bool incluir, std::int32_t dias, const std::optional<std::string>& busca);

std::expected<PainelAdmin, std::string> carregar_painel_admin(conta::Conta& conta, bool incluir, std::int32_t dias,
                                                              const std::optional<std::string>& busca);

}  // namespace vozelo::painel
