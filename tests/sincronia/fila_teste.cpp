// One synchronisation at a time: requests during a run schedule exactly one more.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/tarefas.hpp"
#include "plataforma/teste/agendador_manual.hpp"
#include "sincronia/sincronizar.hpp"

namespace vozelo::sincronia {
namespace {

TEST(Fila, PedidosDuranteUmaRodadaFazemUmaSoRodadaAMais) {
  plataforma::teste::AgendadorManual tarefas;
  int rodadas = 0;
  std::shared_ptr<Sincronia> s;
  s = std::make_shared<Sincronia>(tarefas, [&] {
    if (++rodadas == 1) {
      s->pedir();
      s->pedir();
    }
  });
  s->pedir();
  s->pedir();  // before the task even started: the same run
  EXPECT_EQ(tarefas.prontas(), 1u);
  tarefas.rodar_prontas();
  EXPECT_EQ(rodadas, 2);
  EXPECT_EQ(tarefas.prontas(), 0u);

  s->pedir();  // idle again: a new task
  EXPECT_EQ(tarefas.prontas(), 1u);
  tarefas.rodar_prontas();
  EXPECT_EQ(rodadas, 3);
}

TEST(Fila, MuitosPedidosDeOutrasThreadsNuncaRodamDuasAoMesmoTempo) {
  std::mutex m;
  std::condition_variable cv;
  bool liberar = false;
  int rodadas = 0, ao_mesmo_tempo = 0, maximo = 0;
  auto tarefas = std::make_unique<base::Tarefas>(4, 1);
  auto s = std::make_shared<Sincronia>(*tarefas, [&] {
    std::unique_lock t(m);
    maximo = std::max(maximo, ++ao_mesmo_tempo);
    ++rodadas;
    cv.notify_all();
    cv.wait(t, [&] { return liberar; });
    --ao_mesmo_tempo;
    cv.notify_all();
  });
  s->pedir();
  {
    std::unique_lock t(m);
    cv.wait(t, [&] { return rodadas == 1; });  // the first run is on
  }
  {
    std::vector<std::jthread> pedintes;
    for (int i = 0; i < 8; ++i) pedintes.emplace_back([&] { s->pedir(); });
  }
  {
    std::lock_guard t(m);
    liberar = true;
  }
  cv.notify_all();
  tarefas.reset();  // joins: every run has ended
  EXPECT_EQ(rodadas, 2);
  EXPECT_EQ(maximo, 1);
}

}  // namespace
}  // namespace vozelo::sincronia
