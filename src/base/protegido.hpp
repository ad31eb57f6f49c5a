// A value behind its own mutex (`Protegido`), a mutex of its own with a rank (`TravaOrdenada`), and the
// ranks of the locks that may nest, with the debug-build check of their order. Any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>

namespace vozelo::base {

// The ranks of the locks that may nest, in their one order (a lock is only taken while every ranked lock the
// thread holds has a lower rank): each lock's rank is its place in this list. `nenhuma`: a lock that never
// nests with another. Before it, the file commit mutexes: the pages' store's, the history's
// (`historico::trava_do_historico`), then the stores' (`Arquivado`, base/arquivado.hpp), each taken before any
// value's lock; then the values of `AppState`; then the account's (`conta::Conta`); last, the backup's.
namespace ordem {
enum Posto : int {
  gravacao_loja_das_paginas = -8,  // "loja.json", the pages' own store
  gravacao_historico,
  gravacao_config,
  gravacao_mapa_automatico,
  gravacao_estilos,
  gravacao_dicionario,
  gravacao_atalhos,
  gravacao_marcas,  // inside a kind's commit: a save marks its change
  nenhuma,
  lugares_visitados,
  config,
  ultimo_app,
  excecao_manual,
  mapa_automatico,
  estilos,
  dicionario,
  atalhos,
  estatisticas,
  arquivo_da_sessao,
  sessao,
  cota,
  voo_de_renovacao,
  // The backup's own bookkeeping (lib/resguardo.cpp), taken inside any of the above (a save copies its file to
  // the backup under its commit mutex): the files left to their first use, then one copy at a time, then the
  // files held for the run.
  resguardo_adiados,
  resguardo_copias,
  resguardo_retidos,
};
// A lock added before `nenhuma` moves the list's first rank down by one, so the unranked locks stay at zero.
static_assert(nenhuma == 0, "a primeira ordem da lista deve descer uma casa para cada trava de gravação nova");
}  // namespace ordem

// Debug builds keep, per thread, the ranks of the ranked locks it holds, and end the process with a message
// when a lock is taken while one of equal or higher rank is held (a mistake that could deadlock). Release
// builds do nothing.
namespace ordem_de_travas {
#ifdef NDEBUG
inline void entrar(int) {}
inline void sair(int) {}
#else
void entrar(int ordem);
void sair(int ordem);
#endif
}  // namespace ordem_de_travas

// A mutex with a rank (see `ordem`), checked in debug builds before it is taken, so taking it out of order or
// twice on one thread ends with the message instead of hanging. Lockable: `std::lock_guard`,
// `std::unique_lock` and `std::condition_variable_any` take it.
class TravaOrdenada {
 public:
  explicit TravaOrdenada(int posto = ordem::nenhuma) noexcept : ordem_(posto) {}
  TravaOrdenada(const TravaOrdenada&) = delete;
  TravaOrdenada& operator=(const TravaOrdenada&) = delete;

  void lock() {
    ordem_de_travas::entrar(ordem_);
    trava_.lock();
  }
  void unlock() {
    trava_.unlock();
    ordem_de_travas::sair(ordem_);
  }

 private:
  std::mutex trava_;
  const int ordem_;
};

// A value behind its own mutex. `copia` takes the lock only to copy; `com` runs a short function on the
// value under the lock (the function must not take another ranked lock out of order, write a file or wait).
// The lock's rank (see `ordem`) is checked in debug builds. The lock and the value are reached only through
// these methods, so no caller can touch the value without its lock.
template <class T>
class Protegido {
 public:
  Protegido() = default;
  explicit Protegido(T inicial, int posto = ordem::nenhuma) : valor_(std::move(inicial)), ordem_(posto) {}
  Protegido(const Protegido&) = delete;
  Protegido& operator=(const Protegido&) = delete;

  T copia() const {
    Travado t(*this);
    return valor_;
  }
  void trocar(T novo) {
    Travado t(*this);
    valor_ = std::move(novo);
    ++geracao_;
  }
  template <class F>
  decltype(auto) com(F&& f) {
    Travado t(*this);
    return std::forward<F>(f)(valor_);
  }
  template <class F>
  decltype(auto) com(F&& f) const {
    Travado t(*this);
    return std::forward<F>(f)(valor_);
  }
  // `f(valor, geracao)` under the lock: what is derived from a value replaced only through `trocar` (a
  // store's) is good while the count of replacements has not moved (base/derivado.hpp).
  template <class F>
  decltype(auto) com_geracao(F&& f) const {
    Travado t(*this);
    return std::forward<F>(f)(valor_, geracao_);
  }

 private:
  // The rank is checked before the mutex is taken, so taking it twice on one thread ends with the message
  // instead of hanging.
  struct Travado {
    explicit Travado(const Protegido& p) : p_(p) {
      ordem_de_travas::entrar(p_.ordem_);
      p_.trava_.lock();
    }
    ~Travado() {
      p_.trava_.unlock();
      ordem_de_travas::sair(p_.ordem_);
    }
    Travado(const Travado&) = delete;
    Travado& operator=(const Travado&) = delete;
    const Protegido& p_;
  };

  mutable std::mutex trava_;
  T valor_{};
  int ordem_ = ordem::nenhuma;
  std::uint64_t geracao_ = 0;  // how many times `trocar` replaced the value
};

}  // namespace vozelo::base
