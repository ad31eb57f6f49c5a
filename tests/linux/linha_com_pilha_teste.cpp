// The thread the application description is built on: its own thread, its name, and the stack it was given.
#include <gtest/gtest.h>
#include <pthread.h>

#include <thread>

#include "app/descricao.hpp"
#include "plataforma/linha_com_pilha.hpp"

namespace vozelo::plataforma {
namespace {

TEST(LinhaComPilhaTeste, RodaNumaLinhaPropriaComONomeEAPilhaPedidos) {
  std::thread::id onde;
  std::size_t pilha = 0;
  char nome[32] = {};
  const auto r = rodar_em_linha_propria(app::kLinhaDaDescricao, app::kPilhaDaDescricao, [&] {
    onde = std::this_thread::get_id();
    pthread_attr_t a;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &a), 0);
    pthread_attr_getstacksize(&a, &pilha);
    pthread_attr_destroy(&a);
    pthread_getname_np(pthread_self(), nome, sizeof nome);
  });
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_NE(onde, std::this_thread::get_id());
  EXPECT_GE(pilha, app::kPilhaDaDescricao);
  EXPECT_STREQ(nome, "vozelo-descrica");  // the system keeps 15 bytes
}

TEST(LinhaComPilhaTeste, PilhaQueOSistemaRecusaEhUmErroEOTrabalhoNaoRoda) {
  bool rodou = false;
  const auto r = rodar_em_linha_propria("x", 1, [&] { rodou = true; });
  EXPECT_FALSE(r.has_value());
  EXPECT_FALSE(rodou);
}

}  // namespace
}  // namespace vozelo::plataforma
