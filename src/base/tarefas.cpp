#include "base/tarefas.hpp"

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include "base/linha.hpp"

namespace vozelo::base {

// Every task counts itself from the moment it is queued until it has run (or was skipped), so the end of
// the program knows whether any still runs.
struct Tarefas::Interno {
  using Guarda = asio::executor_work_guard<asio::io_context::executor_type>;

  asio::io_context trabalho;
  asio::io_context lentas;
  asio::io_context relogios;
  Guarda guarda_do_trabalho{asio::make_work_guard(trabalho)};
  Guarda guarda_das_lentas{asio::make_work_guard(lentas)};
  Guarda guarda_dos_relogios{asio::make_work_guard(relogios)};

  std::mutex trava;
  std::condition_variable mudou;
  bool aceitando = true;  // under `trava`
  long pendentes = 0;     // under `trava`: handed over, not yet run or dropped

  // Last: joined (explicitly, in this order, by the destructor) before the contexts go.
  std::vector<std::jthread> do_trabalho, das_lentas, dos_relogios;

  bool entrar() {
    std::lock_guard t(trava);
    if (!aceitando) return false;
    ++pendentes;
    return true;
  }
  void sair() {
    std::lock_guard t(trava);
    if (--pendentes == 0) mudou.notify_all();
  }
  bool aceita() {
    std::lock_guard t(trava);
    return aceitando;
  }

  // The task as the pools run it: skipped once the runtime ends, never throwing, always counted out.
  std::function<void()> embrulhar(std::function<void()> tarefa) {
    return [this, t = std::move(tarefa)] {
      if (aceita()) {
        try {
          t();
        } catch (const std::exception& e) {
          std::fprintf(stderr, "[app] tarefa terminou com exceção: %s\n", e.what());
        } catch (...) {
          std::fputs("[app] tarefa terminou com exceção\n", stderr);
        }
      }
      sair();
    };
  }

  static void iniciar(std::vector<std::jthread>& linhas, asio::io_context& contexto, std::string nome) {
    linhas.emplace_back([&contexto, nome = std::move(nome)] {
      nomear_esta_linha(nome.c_str());
      contexto.run();
    });
  }
};

Tarefas::Tarefas(unsigned trabalhadores, unsigned bloqueantes) : interno_(std::make_unique<Interno>()) {
  auto& i = *interno_;
  for (unsigned n = 0; n < (trabalhadores ? trabalhadores : 1); ++n)
    Interno::iniciar(i.do_trabalho, i.trabalho, "vozelo-tarefa-" + std::to_string(n));
  for (unsigned n = 0; n < (bloqueantes ? bloqueantes : 1); ++n)
    Interno::iniciar(i.das_lentas, i.lentas, "vozelo-lenta-" + std::to_string(n));
  Interno::iniciar(i.dos_relogios, i.relogios, "vozelo-relogios");
}

// Queued tasks still run (unless `encerrar` came first), and may queue more; the pools are joined in the
// order work flows, timers into tasks into blocking work.
Tarefas::~Tarefas() {
  auto& i = *interno_;
  i.guarda_dos_relogios.reset();
  i.relogios.stop();
  i.dos_relogios.clear();
  i.guarda_do_trabalho.reset();
  i.do_trabalho.clear();
  i.guarda_das_lentas.reset();
  i.das_lentas.clear();
}

void Tarefas::lancar(std::function<void()> tarefa) {
  if (interno_->entrar()) asio::post(interno_->trabalho, interno_->embrulhar(std::move(tarefa)));
}

void Tarefas::bloqueante(std::function<void()> tarefa) {
  if (interno_->entrar()) asio::post(interno_->lentas, interno_->embrulhar(std::move(tarefa)));
}

void Tarefas::depois(std::chrono::milliseconds atraso, std::function<void()> tarefa) {
  if (!interno_->aceita()) return;
  // A waiting timer is not a task yet: the end of the program cancels it without waiting for it.
  auto relogio = std::make_shared<asio::steady_timer>(interno_->relogios, atraso);
  Interno* i = interno_.get();
  relogio->async_wait([i, relogio, t = std::move(tarefa)](const std::error_code& ec) mutable {
    if (!ec && i->entrar()) asio::post(i->trabalho, i->embrulhar(std::move(t)));
  });
}

bool Tarefas::encerrar(std::chrono::milliseconds limite) {
  auto& i = *interno_;
  {
    std::lock_guard t(i.trava);
    i.aceitando = false;
  }
  // Waiting timers never fire; queued tasks run as skipped and count themselves out.
  i.relogios.stop();
  std::unique_lock t(i.trava);
  return i.mudou.wait_for(t, limite, [&i] { return i.pendentes == 0; });
}

}  // namespace vozelo::base
