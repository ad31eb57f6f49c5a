// The paint acknowledgement (see barra/pintura.hpp).
#include "barra/pintura.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "lib/diario.hpp"

namespace vozelo::barra {

void PedidoDePintura::marcar(Instante agora) {
  std::lock_guard t(trava_);
  // While the page rests, a newer request restarts the count: marked at 0 ms and again at 3000 ms,
  // a paint at 3200 ms reads as 200.
  if (!mostrando_) pedido_ = agora;
}

void PedidoDePintura::em_repouso() {
  std::lock_guard t(trava_);
  // A request still pending is kept.
  mostrando_ = false;
}

bool PedidoDePintura::registrar(std::int32_t ms_da_pagina, Instante agora) {
  std::optional<Instante> pedido;
  {
    std::lock_guard t(trava_);
    // Taking the request out lets it match one paint only. The lock ends with this block, before
    // the log is written.
    pedido = std::exchange(pedido_, std::nullopt);
    mostrando_ = true;
  }
  const auto passado = pedido ? std::chrono::duration_cast<std::chrono::milliseconds>(agora - *pedido)
                              : std::chrono::milliseconds(0);
  if (!pedido || passado > kPedidoVencido) {
    lib::escrever_no_diario(fmt::format("[barra] pintou sem pedido casado ({} ms de render)", ms_da_pagina));
    return false;
  }
  const long long ms = std::max<long long>(0, passado.count());
  if (passado <= kPinturaNaHora)
    lib::escrever_no_diario(fmt::format("[barra] pintou em {} ms", ms));
  else
    lib::escrever_no_diario(fmt::format("[barra] pintou TARDE: {} ms do pedido ate a tela", ms));
  // Only 5001 to 10000 ms gives true: 5000 is merely late, and 10001 has already returned false
  // above.
  return passado > kPinturaParada;
}

}  // namespace vozelo::barra
