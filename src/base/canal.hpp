// A channel between threads: many senders, many receivers, unbounded, closable. A receiver blocks until a
// message arrives, the channel is closed, or (with a deadline) the time has come. Any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace vozelo::base {

template <class T>
class Canal {
 public:
  // False when the channel is closed (the message is dropped).
  bool enviar(T mensagem) {
    // Notified under the lock: a receiver that wakes may destroy the channel at once (a one-shot reply
    // on its stack), so the sender must be done with it before the receiver can get the lock.
    std::lock_guard trava(mutex_);
    if (fechado_) return false;
    fila_.push_back(std::move(mensagem));
    cv_.notify_one();
    return true;
  }

  // The next message; nothing once the channel is closed and empty.
  std::optional<T> receber() {
    std::unique_lock trava(mutex_);
    cv_.wait(trava, [&] { return !fila_.empty() || fechado_; });
    return tirar();
  }

  // The next message if one arrives before `prazo`; nothing otherwise.
  template <class Relogio, class Duracao>
  std::optional<T> receber_ate(std::chrono::time_point<Relogio, Duracao> prazo) {
    std::unique_lock trava(mutex_);
    cv_.wait_until(trava, prazo, [&] { return !fila_.empty() || fechado_; });
    return tirar();
  }

  // A message already waiting, without blocking.
  std::optional<T> tentar_receber() {
    std::lock_guard trava(mutex_);
    return tirar();
  }

  // False once the channel is closed (messages may still wait in it).
  bool aberto() {
    std::lock_guard trava(mutex_);
    return !fechado_;
  }

  void fechar() {
    std::lock_guard trava(mutex_);
    fechado_ = true;
    cv_.notify_all();
  }

 private:
  std::optional<T> tirar() {
    if (fila_.empty()) return std::nullopt;
    T m = std::move(fila_.front());
    fila_.pop_front();
    return m;
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<T> fila_;
  bool fechado_ = false;
};

// A one-shot reply: the caller blocks on `esperar` until the other side answers once.
template <class T>
class Resposta {
 public:
  void responder(T valor) { canal_.enviar(std::move(valor)); }
  std::optional<T> esperar() { return canal_.receber(); }

 private:
  Canal<T> canal_;
};

}  // namespace vozelo::base
