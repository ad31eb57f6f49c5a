/*
 * Owns the threads of dictation: finite tasks kept in a list, and one level meter that is replaced
 * on each start. Each group has its own lock, and destruction stops the meter, then waits for all
 * the tasks.
 */
#include "app/ditado/servicos.hpp"

#include <algorithm>

#include "base/linha.hpp"

namespace vozelo::ditado {

LinhasDoDitado::~LinhasDoDitado() {
  {
    std::lock_guard t(trava_do_nivel_);
    if (nivel_.joinable()) {
      nivel_.request_stop();
      nivel_.join();
    }
  }
  // Swapped out so the joins happen without `trava_`: an ending task needs that lock to mark
  // itself finished, and would deadlock.
  std::list<Linha> todas;
  {
    std::lock_guard t(trava_);
    todas.swap(linhas_);
  }
  for (auto& l : todas)
    if (l.linha.joinable()) l.linha.join();
}

void LinhasDoDitado::lancar(std::function<void()> tarefa, const char* nome) {
  // Declared before the lock so it is destroyed after it, joining once `trava_` is free.
  std::list<Linha> terminadas;
  std::lock_guard t(trava_);
  for (auto it = linhas_.begin(); it != linhas_.end();) {
    auto prox = std::next(it);
    if (it->terminou->load()) terminadas.splice(terminadas.end(), linhas_, it);
    it = prox;
  }
  Linha nova;
  nova.linha = std::jthread([this, f = std::move(tarefa), fim = nova.terminou, nome] {
    base::nomear_esta_linha(nome);
    f();
    {
      // Set under the lock so `aguardar` cannot miss the change between its test and its sleep.
      std::lock_guard fim_da_linha(trava_);
      fim->store(true);
    }
    acabou_.notify_all();
  });
  linhas_.push_back(std::move(nova));
  // `terminadas` joins here: their functions have returned, so the joins are immediate.
}

bool LinhasDoDitado::aguardar(std::chrono::milliseconds limite) {
  std::unique_lock t(trava_);
  return acabou_.wait_for(t, limite, [this] {
    return std::ranges::all_of(linhas_, [](const Linha& l) { return l.terminou->load(); });
  });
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
