// A store: a value kept in memory and in one file of the data folder (the settings, the styles, the
// dictionary, the text shortcuts, the automatic-mode map). It is the value behind its own lock (the
// `Protegido<T>` it is) plus the file's commit mutex, which whoever writes the file and installs the value
// holds around both, so the file and the memory always end with the same value. The commit mutex is taken
// before the value's lock, never while holding it; both carry a rank (`ordem`) checked in debug builds.
//
// The file is each store's own: its writer (which goes through `base::escrever_atomico`) and its reader are
// handed to the operations, and the data folder is the caller's. Any thread; the operations block on the
// disk for as long as the functions given to them do.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/protegido.hpp"

namespace vozelo::base {

template <class T>
class Arquivado : public Protegido<T> {
 public:
  struct Ordens {
    int gravacao = ordem::nenhuma;  // the commit mutex's rank
    int valor = ordem::nenhuma;     // the value lock's rank
  };

  Arquivado() = default;
  Arquivado(Ordens ordens, T inicial = {})
      : Protegido<T>(std::move(inicial), ordens.valor), gravacao_(ordens.gravacao) {}
  Arquivado(const Arquivado&) = delete;
  Arquivado& operator=(const Arquivado&) = delete;

  // The commit mutex, for a commit that is not the steps of `confirmar` (held with `std::lock_guard`).
  TravaOrdenada& trava_de_gravacao() const { return gravacao_; }

  // The commit. Under the commit mutex: `editar(T& rascunho)` changes a copy of the value and answers
  // whether to write it; `gravar(const T&)` writes the copy (`std::expected<void, std::string>`); only when
  // the write worked is the copy installed, and then `depois()` runs, still under the commit mutex.
  // Returns false when `editar` declined (nothing written, nothing installed), the writer's failure when
  // the write failed (the memory unchanged), true otherwise. `editar` and `depois` may take the locks ranked
  // above the commit mutex, the value's own included.
  template <class Editar, class Gravar, class Depois>
  std::expected<bool, std::string> confirmar(Editar&& editar, Gravar&& gravar, Depois&& depois) {
    std::lock_guard gravacao(gravacao_);
    T rascunho = this->copia();
    if (!std::forward<Editar>(editar)(rascunho)) return false;
    if (auto gravado = std::forward<Gravar>(gravar)(std::as_const(rascunho)); !gravado)
      return std::unexpected(std::move(gravado.error()));
    this->trocar(std::move(rascunho));
    std::forward<Depois>(depois)();
    return true;
  }
  template <class Editar, class Gravar>
  std::expected<bool, std::string> confirmar(Editar&& editar, Gravar&& gravar) {
    return confirmar(std::forward<Editar>(editar), std::forward<Gravar>(gravar), [] {});
  }

  // Loads from the file. Under the commit mutex, installs what `ler()` returns: a `T`, or a
  // `std::optional<T>` whose absence keeps the value in memory. True when a value was installed.
  template <class Ler>
  bool carregar(Ler&& ler) {
    std::lock_guard gravacao(gravacao_);
    auto lido = std::forward<Ler>(ler)();
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(lido)>, std::optional<T>>) {
      if (!lido) return false;
      this->trocar(std::move(*lido));
    } else {
      this->trocar(std::move(lido));
    }
    return true;
  }

 private:
  mutable TravaOrdenada gravacao_;
};

}  // namespace vozelo::base
