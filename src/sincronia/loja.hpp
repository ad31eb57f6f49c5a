// What the personal data stores (dictionary, styles, text shortcuts, automatic-mode map, statistics) have in
// common: the value held in memory behind its own lock, the event emitter handed to their commands, the
// required-key check of their records, and the whole-file write of a data file with its backup copy.
//
// `Guardado<T>` thread contract: every member is safe from any thread. `trava()` is held only to copy or
// swap the value (never across a file write or a request). `trava_de_gravacao()` is the store's commit
// mutex: whoever writes the store's file and then installs the same value in memory holds it around
// "write, then install", so the file and the memory always end with the same value; it is taken before
// `trava()`, never while holding it.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json.hpp"

namespace vozelo::sincronia {

// Pushes one event with its payload to every window; failures to deliver are the emitter's to ignore.
using Emissor = std::function<void(std::string_view evento, const base::json::Valor& carga)>;

template <class T>
class Guardado {
 public:
  Guardado() = default;
  explicit Guardado(T inicial) : valor_(std::move(inicial)) {}
  Guardado(const Guardado&) = delete;
  Guardado& operator=(const Guardado&) = delete;

  T copia() const {
    std::lock_guard trava(trava_);
    return valor_;
  }
  void trocar(T novo) {
    std::lock_guard trava(trava_);
    valor_ = std::move(novo);
  }
  // Runs `f` on the value with the lock held (for the callers the stores' contracts name).
  template <class F>
  decltype(auto) com(F&& f) {
    std::lock_guard trava(trava_);
    return std::forward<F>(f)(valor_);
  }
  template <class F>
  decltype(auto) com(F&& f) const {
    std::lock_guard trava(trava_);
    return std::forward<F>(f)(std::as_const(valor_));
  }

  std::mutex& trava() const { return trava_; }
  std::mutex& trava_de_gravacao() const { return gravacao_; }

 private:
  mutable std::mutex gravacao_;
  mutable std::mutex trava_;
  T valor_{};
};

// Checks that a record given as an object holds every key of `chaves`, or, given as an array, at least
// `minimo_em_lista` values; other shapes are left to the record reader. Failure: a Portuguese text.
std::expected<void, std::string> exigir_chaves(const base::json::Valor& valor,
                                               std::initializer_list<std::string_view> chaves,
                                               std::size_t minimo_em_lista);

// Creates the data folder with its parents, writes `nome` in it whole and atomically, then copies it to the
// backup folder (whose failures are ignored). Failure: the system's text of the folder or the write.
std::expected<void, std::string> gravar_arquivo_de_dados(const std::filesystem::path& pasta_de_dados,
                                                         std::string_view nome, std::string_view conteudo);

// The text of a data file with its byte-order mark dropped, or nothing when it cannot be read or is not
// UTF-8 (an absent file included).
std::optional<std::string> ler_arquivo_de_dados(const std::filesystem::path& pasta_de_dados, std::string_view nome);

}  // namespace vozelo::sincronia
