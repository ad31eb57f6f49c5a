// A value computed from a store's value and kept until that value is replaced: the lookup of the
// dictionary's corrections, say, built when the dictionary is saved instead of at every dictation. `de`
// answers the kept one while the store's generation (`Protegido::geracao`, moved by every `trocar`) is the
// one it was built from, and builds it again, under the store's lock, when it moved. Writers call it right
// after installing a new value, so the next reader finds it built. The answer is
// immutable and shared: readers use it outside every lock. Any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "base/protegido.hpp"

namespace vozelo::base {

template <class T, class D>
class Derivado {
 public:
  // `construir(const T&)` returns the `D` of a value.
  template <class Construir>
  std::shared_ptr<const D> de(const Protegido<T>& fonte, Construir&& construir) {
    return fonte.com_geracao([&](const T& valor, std::uint64_t geracao) {
      std::lock_guard trava(trava_);
      if (!feito_ || geracao_ != geracao) {
        feito_ = std::make_shared<const D>(std::forward<Construir>(construir)(valor));
        geracao_ = geracao;
      }
      return feito_;
    });
  }

 private:
  std::mutex trava_;  // taken only under the store's lock, never around anything else
  std::shared_ptr<const D> feito_;
  std::uint64_t geracao_ = 0;
};

}  // namespace vozelo::base
