#include "base/tarefas.hpp"

#include <cstdio>
#include <exception>
#include <thread>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>

namespace vozelo::base {
namespace {

std::function<void()> protegida(std::function<void()> tarefa) {
  return [t = std::move(tarefa)] {
    try {
      t();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[app] tarefa terminou com exceção: %s\n", e.what());
    } catch (...) {
      std::fputs("[app] tarefa terminou com exceção\n", stderr);
    }
  };
}

}  // namespace

struct Tarefas::Interno {
  explicit Interno(unsigned n, unsigned b) : trabalho(n), lentas(b), guarda(asio::make_work_guard(relogios)) {
    linha_dos_relogios = std::thread([this] { relogios.run(); });
  }
  asio::thread_pool trabalho;
  asio::thread_pool lentas;
  asio::io_context relogios;
  asio::executor_work_guard<asio::io_context::executor_type> guarda;
  std::thread linha_dos_relogios;
};

Tarefas::Tarefas(unsigned trabalhadores, unsigned bloqueantes)
    : interno_(std::make_unique<Interno>(trabalhadores ? trabalhadores : 1, bloqueantes ? bloqueantes : 1)) {}

Tarefas::~Tarefas() {
  interno_->guarda.reset();
  interno_->relogios.stop();
  interno_->linha_dos_relogios.join();
  interno_->trabalho.join();
  interno_->lentas.join();
}

void Tarefas::lancar(std::function<void()> tarefa) { asio::post(interno_->trabalho, protegida(std::move(tarefa))); }

void Tarefas::bloqueante(std::function<void()> tarefa) { asio::post(interno_->lentas, protegida(std::move(tarefa))); }

void Tarefas::depois(std::chrono::milliseconds atraso, std::function<void()> tarefa) {
  auto relogio = std::make_shared<asio::steady_timer>(interno_->relogios, atraso);
  relogio->async_wait([this, relogio, t = protegida(std::move(tarefa))](const std::error_code& ec) mutable {
    if (!ec) asio::post(interno_->trabalho, std::move(t));
  });
}

}  // namespace vozelo::base
