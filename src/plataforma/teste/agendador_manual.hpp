// A task runtime for tests: tasks and delays wait in lists until the test runs them, so a test decides the
// order in which tasks run and when time passes. Thread-safe; tasks run on the thread that calls `rodar_*`.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "base/tarefas.hpp"

namespace vozelo::plataforma::teste {

class AgendadorManual final : public base::Agendador {
 public:
  void lancar(std::function<void()> tarefa) override {
    std::lock_guard t(trava_);
    prontas_.push_back(std::move(tarefa));
  }
  void depois(std::chrono::milliseconds atraso, std::function<void()> tarefa) override {
    std::lock_guard t(trava_);
    atrasadas_.push_back({agora_ + atraso, sequencia_++, std::move(tarefa)});
  }

  std::size_t prontas() const {
    std::lock_guard t(trava_);
    return prontas_.size();
  }
  std::size_t atrasadas() const {
    std::lock_guard t(trava_);
    return atrasadas_.size();
  }

  // Runs the ready task at that position (0 = the oldest) and removes it.
  void rodar_pronta(std::size_t posicao) {
    std::function<void()> f;
    {
      std::lock_guard t(trava_);
      f = std::move(prontas_.at(posicao));
      prontas_.erase(prontas_.begin() + static_cast<std::ptrdiff_t>(posicao));
    }
    f();
  }

  // Runs ready tasks, oldest first, until none is left (tasks they launch run too).
  void rodar_prontas() {
    while (prontas() > 0) rodar_pronta(0);
  }

  // Moves time forward, running each delayed task that comes due in order, and the ready tasks after each.
  void avancar(std::chrono::milliseconds quanto) {
    const auto alvo = agora_ + quanto;
    rodar_prontas();
    for (;;) {
      std::function<void()> f;
      {
        std::lock_guard t(trava_);
        auto it = std::min_element(atrasadas_.begin(), atrasadas_.end(), [](const auto& a, const auto& b) {
          return a.quando != b.quando ? a.quando < b.quando : a.ordem < b.ordem;
        });
        if (it == atrasadas_.end() || it->quando > alvo) break;
        agora_ = it->quando;
        f = std::move(it->tarefa);
        atrasadas_.erase(it);
      }
      f();
      rodar_prontas();
    }
    std::lock_guard t(trava_);
    agora_ = alvo;
  }

  std::chrono::milliseconds agora() const {
    std::lock_guard t(trava_);
    return agora_;
  }

 private:
  struct Atrasada {
    std::chrono::milliseconds quando;
    std::size_t ordem;
    std::function<void()> tarefa;
  };
  mutable std::mutex trava_;
  std::vector<std::function<void()>> prontas_;
  std::vector<Atrasada> atrasadas_;
  std::chrono::milliseconds agora_{0};
  std::size_t sequencia_ = 0;
};

}  // namespace vozelo::plataforma::teste
