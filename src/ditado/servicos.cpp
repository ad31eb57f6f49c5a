#include "ditado/servicos.hpp"

#include <algorithm>

#include "base/linha.hpp"

namespace vozelo::ditado {

LinhasDoDitado::LinhasDoDitado() {
  escritor_ = std::jthread([this] {
    base::nomear_esta_linha("vozelo-pendente");
    laco_do_escritor();
  });
}

LinhasDoDitado::~LinhasDoDitado() {
  {
    std::lock_guard t(trava_do_nivel_);
    if (nivel_.joinable()) {
      nivel_.request_stop();
      nivel_.join();
    }
  }
  std::list<Linha> todas;
  {
    std::lock_guard t(trava_);
    todas.swap(linhas_);
  }
  // The completions first: one may still queue its pair, or wait for the writer to have written it.
  for (auto& l : todas)
    if (l.linha.joinable()) l.linha.join();
  {
    std::lock_guard t(trava_);
    parar_escritor_ = true;
  }
  mudou_.notify_all();
  escritor_.join();  // after the queued writes: a recording is never dropped on the way to the disk
}

void LinhasDoDitado::laco_do_escritor() {
  std::unique_lock t(trava_);
  for (;;) {
    mudou_.wait(t, [this] { return parar_escritor_ || !escritas_.empty(); });
    if (escritas_.empty()) return;
    std::function<void()> escrita = std::move(escritas_.front());
    escritas_.pop_front();
    escrevendo_ = true;
    t.unlock();
    try {
      escrita();
    } catch (...) {
      // A write reports its own failures; nothing may leave this thread.
    }
    escrita = nullptr;
    t.lock();
    escrevendo_ = false;
    mudou_.notify_all();
  }
}

void LinhasDoDitado::lancar(std::function<void()> tarefa) {
  std::list<Linha> terminadas;
  std::lock_guard t(trava_);
  for (auto it = linhas_.begin(); it != linhas_.end();) {
    auto prox = std::next(it);
    if (it->terminou->load()) terminadas.splice(terminadas.end(), linhas_, it);
    it = prox;
  }
  Linha nova;
  nova.linha = std::jthread([this, f = std::move(tarefa), fim = nova.terminou] {
    base::nomear_esta_linha("vozelo-ditado");
    f();
    {
      std::lock_guard fim_da_linha(trava_);
      fim->store(true);
    }
    mudou_.notify_all();
  });
  linhas_.push_back(std::move(nova));
  // `terminadas` joins here: their functions have returned, so the joins are immediate.
}

void LinhasDoDitado::escrever(std::function<void()> escrita) {
  {
    std::lock_guard t(trava_);
    escritas_.push_back(std::move(escrita));
  }
  mudou_.notify_all();
}

bool LinhasDoDitado::aguardar(std::chrono::milliseconds limite) {
  std::unique_lock t(trava_);
  return mudou_.wait_for(t, limite, [this] {
    return escritas_.empty() && !escrevendo_ &&
           std::ranges::all_of(linhas_, [](const Linha& l) { return l.terminou->load(); });
  });
}

std::size_t LinhasDoDitado::escritas_por_fazer() {
  std::lock_guard t(trava_);
  return escritas_.size() + (escrevendo_ ? 1 : 0);
}

bool LinhasDoDitado::aguardar_escritas(std::chrono::milliseconds limite) {
  std::unique_lock t(trava_);
  return mudou_.wait_for(t, limite, [this] { return escritas_.empty() && !escrevendo_; });
}

void LinhasDoDitado::trocar_nivel(std::function<void(std::stop_token)> laco) {
  std::lock_guard t(trava_do_nivel_);
  if (nivel_.joinable()) {
    nivel_.request_stop();
    nivel_.join();
  }
  nivel_ = std::jthread([laco = std::move(laco)](std::stop_token parada) {
    base::nomear_esta_linha("vozelo-nivel");
    laco(parada);
  });
}

}  // namespace vozelo::ditado
