// The asynchronous task runtime: spawned tasks on a small pool of worker threads, timers, and a separate
// pool for blocking work (so a slow disk or media call never starves the tasks). Tasks must not throw: an
// exception that escapes a task is caught, logged to standard error and dropped.
//
// Code that waits for time takes an `Agendador`, so tests fire the delays by hand instead of sleeping.
// `Tarefas` is the real one: its threads are its own, named (`vozelo-tarefa-N`, `vozelo-lenta-N`,
// `vozelo-relogios`). Every member is callable from any thread but a task's own (`encerrar` from a task would
// wait for itself); the destructor cancels the pending timers, lets the queued tasks run and joins the threads.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace vozelo::base {

class Agendador {
 public:
  virtual ~Agendador() = default;
  // Runs `tarefa` once, at least `atraso` from now, on a task thread.
  virtual void depois(std::chrono::milliseconds atraso, std::function<void()> tarefa) = 0;
  // Runs `tarefa` on a task thread as soon as possible.
  virtual void lancar(std::function<void()> tarefa) = 0;
  // At the program's end: takes no new task, cancels the timers and the queued tasks, and waits at most
  // `limite` for the running ones. True when none is left running, so what they use may be destroyed. A
  // scheduler whose tasks only run when a test fires them has nothing running.
  virtual bool encerrar(std::chrono::milliseconds limite) {
    (void)limite;
    return true;
  }
};

class Tarefas final : public Agendador {
 public:
  explicit Tarefas(unsigned trabalhadores = 4, unsigned bloqueantes = 2);
  ~Tarefas() override;
  Tarefas(const Tarefas&) = delete;
  Tarefas& operator=(const Tarefas&) = delete;

  void lancar(std::function<void()> tarefa) override;
  void depois(std::chrono::milliseconds atraso, std::function<void()> tarefa) override;
  // Runs `tarefa` on the pool for blocking work.
  void bloqueante(std::function<void()> tarefa);
  bool encerrar(std::chrono::milliseconds limite) override;

 private:
  struct Interno;
  std::unique_ptr<Interno> interno_;
};

}  // namespace vozelo::base
