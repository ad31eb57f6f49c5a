// A count-down latch on a mutex and a condition variable, for tests that hold a thread until another is
// ready. Not std::latch: libstdc++ 12 builds its waits on a shared waiter pool where the system has no futex
// (the Windows cross build), and a count-down there can miss its waiter, which then waits for ever.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace vozelo::teste {

class Trinco {
 public:
  explicit Trinco(std::ptrdiff_t contagem) : contagem_(contagem) {}
  Trinco(const Trinco&) = delete;
  Trinco& operator=(const Trinco&) = delete;

  void count_down() {
    std::lock_guard t(trava_);
    if (contagem_ > 0 && --contagem_ == 0) aberto_.notify_all();
  }
  void wait() {
    std::unique_lock t(trava_);
    aberto_.wait(t, [this] { return contagem_ == 0; });
  }

 private:
  std::mutex trava_;
  std::condition_variable aberto_;
  std::ptrdiff_t contagem_;
};

}  // namespace vozelo::teste
