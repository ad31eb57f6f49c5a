#include "app/ditado/servicos.hpp"

namespace vozelo::ditado {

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
  for (auto& l : todas)
    if (l.linha.joinable()) l.linha.join();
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
  nova.linha = std::jthread([f = std::move(tarefa), fim = nova.terminou] {
    f();
    fim->store(true);
  });
  linhas_.push_back(std::move(nova));
  // `terminadas` joins here: their functions have returned, so the joins are immediate.
}

void LinhasDoDitado::trocar_nivel(std::function<void(std::stop_token)> laco) {
  std::lock_guard t(trava_do_nivel_);
  if (nivel_.joinable()) {
    nivel_.request_stop();
    nivel_.join();
  }
  nivel_ = std::jthread(std::move(laco));
}

}  // namespace vozelo::ditado
