// The styles' commands through the dispatcher over the program's providers: a save or a restore tells the
// bar (its profile, "vozelo:barra"), a learned rule tells every window ("vozelo:estilos"), and a program
// without a bar saves all the same.
#include <gtest/gtest.h>

#include <algorithm>

#include "apoio/despachante_do_app.hpp"
#include "apoio/mundo_do_app.hpp"
#include "app/montagem_da_barra.hpp"
#include "barra/barra.hpp"
#include "estilos/comandos.hpp"

namespace vozelo::estilos {
namespace {

namespace json = base::json;

class RegistroDosEstilosTeste : public ::testing::Test {
 protected:
  RegistroDosEstilosTeste() : d_(m_.tarefas, [this] { return m_.app.ler_estado(); }, &m_.app) {
    lib::Config config;
    config.modo = "meu";
    m_.com_estado(config);
    registrar_comandos(d_);
  }

  lib::Resposta chamar(std::string nome, std::string_view args) {
    std::vector<lib::Resposta> respostas;
    d_.despachar({std::move(nome), *json::ler(args), false, [&](lib::Resposta r) { respostas.push_back(std::move(r)); }});
    m_.aplicacao.rodar_postadas();
    EXPECT_EQ(respostas.size(), 1u);
    return respostas.empty() ? lib::Resposta(std::unexpected("sem resposta")) : respostas.front();
  }
  // The payloads of the events of that name the windows were given.
  std::vector<std::string> eventos(std::string_view nome) {
    std::vector<std::string> dados;
    for (const auto& e : m_.janelas.entregues())
      if (e.evento == nome) dados.push_back(e.dados);
    return dados;
  }

  teste::MundoDoApp m_;
  teste::DespachanteDoApp d_;
};

TEST_F(RegistroDosEstilosTeste, SalvarERestaurarAvisamABarraEAprenderAvisaAsJanelas) {
  nucleo::AppState& estado = *m_.app.ler_estado();
  estado.barra = app::montar_barra(m_.app, estado);
  ASSERT_NE(estado.barra, nullptr);

  EXPECT_EQ(chamar("salvar_estilos", R"({"novos":[{"id":"meu","nome":"Meu jeito","instrucao":"faz"}]})"), "null");
  auto barra = eventos("vozelo:barra");
  ASSERT_EQ(barra.size(), 1u);
  EXPECT_NE(barra[0].find(R"("Meu jeito")"), std::string::npos) << barra[0];

  EXPECT_TRUE(chamar("restaurar_estilos", "{}").has_value());
  EXPECT_EQ(eventos("vozelo:barra").size(), 2u);

  EXPECT_TRUE(chamar("aprender_regra", R"({"modo":"email","regra":"sem gíria"})").has_value());
  const auto estilos = eventos("vozelo:estilos");
  ASSERT_EQ(estilos.size(), 1u);
  EXPECT_NE(estilos[0].find("sem gíria"), std::string::npos) << estilos[0];
}

TEST_F(RegistroDosEstilosTeste, SemBarraSalvaSemAviso) {
  EXPECT_EQ(chamar("salvar_estilos", R"({"novos":[{"id":"meu","nome":"Meu","instrucao":"faz"}]})"), "null");
  EXPECT_TRUE(eventos("vozelo:barra").empty());
  const auto lidos = chamar("ler_estilos", "{}");
  ASSERT_TRUE(lidos.has_value());
  EXPECT_NE(lidos->find(R"("id":"meu")"), std::string::npos) << *lidos;
}

}  // namespace
}  // namespace vozelo::estilos
