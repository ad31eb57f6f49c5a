// The paint acknowledgement: its thresholds, its log lines, and requests that match no paint.
#include <gtest/gtest.h>

#include "barra/pintura.hpp"

namespace vozelo::barra {
namespace {

using namespace std::chrono_literals;
using Instante = PedidoDePintura::Instante;

TEST(PinturaDaBarra, Limiares) {
  struct Caso {
    std::chrono::microseconds depois;
    std::string linha;
    bool trocar;
  } casos[] = {
      {0us, "[barra] pintou em 0 ms\n", false},
      {250'999us, "[barra] pintou em 250 ms\n", false},
      {251ms, "[barra] pintou TARDE: 251 ms do pedido ate a tela\n", false},
      {5000'999us, "[barra] pintou TARDE: 5000 ms do pedido ate a tela\n", false},
      {5001ms, "[barra] pintou TARDE: 5001 ms do pedido ate a tela\n", true},
      {10'000ms, "[barra] pintou TARDE: 10000 ms do pedido ate a tela\n", true},
      // Older than that, the request belonged to no paint of the page: not a stalled compositor.
      {10'001ms, "[barra] pintou sem pedido casado (33 ms de render)\n", false},
      {1h, "[barra] pintou sem pedido casado (33 ms de render)\n", false},
  };
  for (const auto& c : casos) {
    PedidoDePintura p;
    const Instante t0{1000s};
    p.marcar(t0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.registrar(33, t0 + c.depois), c.trocar) << c.linha;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.linha);
  }
}

TEST(PinturaDaBarra, SemPedidoCasado) {
  PedidoDePintura p;
  const Instante t0{1000s};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(p.registrar(-7, t0));
  // A request answered once is gone; the newest of two requests is the one a paint answers.
  p.em_repouso();
  p.marcar(t0);
  p.marcar(t0 + 6s);
  EXPECT_FALSE(p.registrar(12, t0 + 6s + 100ms));
  EXPECT_FALSE(p.registrar(12, t0 + 20s));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[barra] pintou sem pedido casado (-7 ms de render)\n"
            "[barra] pintou em 100 ms\n"
            "[barra] pintou sem pedido casado (12 ms de render)\n");
}

}  // namespace
}  // namespace vozelo::barra
