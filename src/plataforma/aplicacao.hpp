// The application's event loop and process control. `rodar` takes the main thread: it runs the event loop,
// calls `ao_ficar_pronta` once on the main thread when the loop is ready (the setup step: an error ends the
// program with a failure status), and returns the exit code once an exit was asked for (the caller returns
// it from `main`). `postar` may be called from any thread, never blocks, and runs the function on the main
// thread later, in posting order; after the loop has ended it drops the function. `sair` and `reiniciar` are
// main-thread calls that end the loop (a restart starts the program again with the same arguments first).
// The other queries are any thread and never fail once `rodar` has started, except where they return an error.
//
// `ao_pedido_de_saida` (before `rodar`): the system asks the process to end (the session logs out, Ctrl+C,
// the terminal hangs up). The port then calls the function on the main thread with the request's name
// ("SIGTERM", ...) instead of ending the process outright, so the program can end as its own "Sair" does;
// without one it ends the loop with `sair(0)`. A port whose system sends no such request never calls it.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vozelo::plataforma {

class Aplicacao {
 public:
  virtual ~Aplicacao() = default;

  virtual int rodar(std::function<std::expected<void, std::string>()> ao_ficar_pronta) = 0;
  virtual void postar(std::function<void()> tarefa) = 0;
  virtual void sair(int codigo) = 0;
  virtual void reiniciar() = 0;
  virtual void ao_pedido_de_saida(std::function<void(std::string_view nome)> ao_pedido) { (void)ao_pedido; }

  // The per-user data folder named after the application identifier (not created here). Error: the
  // system's text when the user's folders cannot be found.
  virtual std::expected<std::filesystem::path, std::string> pasta_de_dados() = 0;
  virtual std::uint64_t id_do_processo() const = 0;
  // How long ago the system started this process (before any of the program's own code ran); none where
  // the system does not tell.
  virtual std::optional<std::chrono::nanoseconds> idade_do_processo() const { return std::nullopt; }
  // Hands back to the system the memory the process has freed but its allocator still keeps (the free room
  // of every thread's heap). Any thread; it walks the heaps, so a few milliseconds: called once work that
  // freed much is over, never on a path that waits. A port whose allocator gives it back by itself does
  // nothing.
  virtual void devolver_memoria_livre() {}
};

}  // namespace vozelo::plataforma
