// The remote procedures of the synchronisation (`meus_ajustes`, `salvar_ajuste`, `meus_insights`): POST to
// "/rest/v1/rpc/NAME" with the signed-in user's token, the body compact with every object's members in
// ascending byte order of their names. Blocks on the request (the client's own limit); any thread but the
// main one.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "nuvem/pedido.hpp"

namespace vozelo::sincronia {

// The value with the members of every object, at any depth, in ascending byte order of their names.
base::json::Valor em_ordem_de_bytes(const base::json::Valor& valor);

// 2xx: the body as JSON, or null when it does not parse (an empty body included). Another status:
// "NAME: STATUS PHRASE BODY". No reply: the client's description of the failure.
std::expected<base::json::Valor, std::string> rpc_sincronia(const nuvem::Backend& backend, std::string_view token,
                                                            std::string_view procedimento,
                                                            const base::json::Valor& corpo);

}  // namespace vozelo::sincronia
