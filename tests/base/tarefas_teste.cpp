// The task runtime's end: what `encerrar` waits for, cancels and drops, and what the destructor still runs.
// Blocked tasks wait on latches, so no case depends on a delay running out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "apoio/trinco.hpp"
#include "base/tarefas.hpp"

namespace vozelo::base {
namespace {

using namespace std::chrono_literals;

TEST(Tarefas, EncerrarEsperaAsQueRodamCancelaRelogiosEDescartaAsDaFila) {
  std::atomic<int> rodaram{0};
  vozelo::teste::Trinco comecou(1), soltar(1);
  Tarefas tarefas(1, 1);
  tarefas.lancar([&] {
    comecou.count_down();
    soltar.wait();
    ++rodaram;
  });
  comecou.wait();
  tarefas.lancar([&] { rodaram += 10; });       // queued behind the running one: dropped
  tarefas.depois(1h, [&] { rodaram += 100; });  // a waiting timer: cancelled, not waited for
  EXPECT_FALSE(tarefas.encerrar(0ms));          // one still runs
  tarefas.lancar([&] { rodaram += 1000; });     // taken no more
  tarefas.bloqueante([&] { rodaram += 1000; });
  soltar.count_down();
  EXPECT_TRUE(tarefas.encerrar(1h));  // returns as soon as the running one ends
  EXPECT_EQ(rodaram.load(), 1);
}

TEST(Tarefas, SemNadaRodandoEncerrarVoltaNaHora) {
  Tarefas tarefas;
  EXPECT_TRUE(tarefas.encerrar(0ms));
}

TEST(Tarefas, DestrutorAindaRodaAsDaFilaEAsQueElasLancam) {
  std::atomic<int> rodaram{0};
  {
    vozelo::teste::Trinco soltar(1);
    Tarefas tarefas(1, 1);
    tarefas.lancar([&] { soltar.wait(); });
    for (int i = 0; i < 3; ++i)
      tarefas.lancar([&] {
        ++rodaram;
        tarefas.bloqueante([&] { ++rodaram; });
      });
    tarefas.depois(1h, [&] { rodaram += 100; });
    soltar.count_down();
  }
  EXPECT_EQ(rodaram.load(), 6);
}

}  // namespace
}  // namespace vozelo::base
