// The account's usage statistics taken over, merged with the machine's, when the account counts more
// dictations. Pure; any thread.
#pragma once

#include <optional>

#include "estatisticas/estatisticas.hpp"

namespace vozelo::sincronia {

// The merged record, or none when the machine's record stays (the account counts no more dictations).
std::optional<estatisticas::Estatisticas> mesclar_estatisticas(const estatisticas::Estatisticas& maquina,
                                                               const estatisticas::Estatisticas& conta);

}  // namespace vozelo::sincronia
