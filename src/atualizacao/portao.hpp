// The idle gate: an update is installed, and the program restarted, only while no dictation records,
// transcribes or pastes. `quando_ocioso` runs `entao` once the program is idle: on the calling thread at once
// when it already is, otherwise later on a task thread. Any thread; `entao` runs exactly once.
#pragma once

#include <chrono>
#include <functional>

#include "base/tarefas.hpp"

namespace vozelo::atualizacao {

class PortaoDeOcioso {
 public:
  virtual ~PortaoDeOcioso() = default;
  virtual void quando_ocioso(std::function<void()> entao) = 0;
};

// Over the dictation's busy flag (set from the start of a dictation to the end of its paste): while it is
// set, looks again every `intervalo` on the scheduler, so no thread waits meanwhile. The flag's reader and
// the scheduler (and the gate) must outlive every pending wait.
class PortaoDoDitado final : public PortaoDeOcioso {
 public:
  PortaoDoDitado(std::function<bool()> ocupado, base::Agendador& agendador,
                 std::chrono::milliseconds intervalo = std::chrono::milliseconds(500))
      : ocupado_(std::move(ocupado)), agendador_(agendador), intervalo_(intervalo) {}

  void quando_ocioso(std::function<void()> entao) override;

 private:
  std::function<bool()> ocupado_;
  base::Agendador& agendador_;
  std::chrono::milliseconds intervalo_;
};

}  // namespace vozelo::atualizacao
