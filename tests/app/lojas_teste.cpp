// The declared stores and the state's binding of the synced ones agree: a store declared with a kind in the
// synchronisation is exchanged with the account, under its file's name, and nothing else is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/lojas.hpp"
#include "nucleo/lojas_sincronizadas.hpp"

namespace vozelo::app {
namespace {

using Tipo = std::pair<std::string, std::string>;  // (kind, file)

TEST(LojasDeclaradas, CadaLojaComTipoNaSincroniaEstaLigadaAoEstadoENenhumaOutra) {
  std::vector<Tipo> declarados;
  for (const lib::DeclaracaoDeLoja& d : lojas_declaradas())
    if (d.sincronia) declarados.emplace_back(d.sincronia->tipo, d.nome_do_arquivo);
  std::vector<Tipo> ligados;
  for (const nucleo::LojaSincronizada& l : nucleo::lojas_sincronizadas()) {
    ASSERT_TRUE(l.declaracao.sincronia) << l.declaracao.nome_do_arquivo;
    ligados.emplace_back(l.declaracao.sincronia->tipo, l.declaracao.nome_do_arquivo);
  }
  std::sort(declarados.begin(), declarados.end());
  std::sort(ligados.begin(), ligados.end());
  EXPECT_EQ(ligados, declarados);
  EXPECT_FALSE(declarados.empty());
}

}  // namespace
}  // namespace vozelo::app
