// The GLib main loop as the Linux port's tests drive it: `LacoGlib` is the program's `postar` (an idle source
// on the default context), and `numa_linha_de_trabalho` runs a test's body on a worker while the calling
// (main) thread runs that loop, as the program's own threads call the port while GTK runs.
//
// Threads: `postar` from any thread; `numa_linha_de_trabalho` on the main thread.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "plataforma/aplicacao.hpp"

namespace vozelo::teste {

class LacoGlib final : public plataforma::Aplicacao {
 public:
  int rodar(std::function<std::expected<void, std::string>()>) override { return 0; }
  void postar(std::function<void()> tarefa) override {
    if (descartar) return;
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          (*static_cast<std::function<void()>*>(p))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(tarefa)), [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
  }
  void sair(int) override {}
  void reiniciar() override {}
  std::expected<std::filesystem::path, std::string> pasta_de_dados() override { return std::filesystem::path(); }
  std::uint64_t id_do_processo() const override { return 0; }
  bool descartar = false;  // as a loop that has ended
};

// Runs `corpo` on a worker while this (the main) thread runs the loop, until the body returns.
inline void numa_linha_de_trabalho(const std::function<void()>& corpo) {
  GMainLoop* laco = g_main_loop_new(nullptr, FALSE);
  std::jthread linha([&] {
    corpo();
    g_idle_add(
        [](gpointer l) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(l));
          return G_SOURCE_REMOVE;
        },
        laco);
  });
  g_main_loop_run(laco);
  linha.join();
  g_main_loop_unref(laco);
}

}  // namespace vozelo::teste
