// The paint acknowledgement: the instant of the last show request not yet answered by a paint of the page,
// and the reading of a paint against it (its log line, and whether the compositor looks stalled). The page
// reports a paint only when it turns from resting to showing something, so a show request made while it is
// already showing (a result, an error, a transcription) is answered by no paint and is not recorded: a
// later, unrelated paint would otherwise read as a stalled window. Any thread; one short critical section
// per call.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace vozelo::barra {

// Up to this, a paint is on time ("pintou em"); above it, late ("pintou TARDE").
inline constexpr std::chrono::milliseconds kPinturaNaHora{250};
// Above this the window is taken for stalled and replaced.
inline constexpr std::chrono::milliseconds kPinturaParada{5000};
// A request this old was never going to be answered (the page was not idle when it came, so it painted
// nothing new); it is dropped rather than matched with a later, unrelated paint.
inline constexpr std::chrono::milliseconds kPedidoVencido{10'000};

class PedidoDePintura {
 public:
  using Instante = std::chrono::steady_clock::time_point;

  // Records a show request at `agora`, replacing any earlier unanswered one, when the page is resting and
  // so will paint for it; a request to a page already showing something is not recorded.
  void marcar(Instante agora);

  // Takes the pending request and logs the paint (`ms_da_pagina`: the page's own render time). True when
  // the paint came more than 5000 ms after the request: the window should be replaced. The page is
  // showing something from here on.
  bool registrar(std::int32_t ms_da_pagina, Instante agora);

  // The page rests (it said so, it entered adjust mode, or it is a new page): its next show paints.
  void em_repouso();

 private:
  std::mutex trava_;
  std::optional<Instante> pedido_;
  bool mostrando_ = false;
};

}  // namespace vozelo::barra
