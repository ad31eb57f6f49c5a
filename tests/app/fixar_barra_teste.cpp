// The bar's position fixed from the page, through the command table and the settings commit the
// composition root supplies: the settings in memory change only with "config.json" written.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "apoio/despachante_do_app.hpp"
#include "apoio/mundo_do_app.hpp"
#include "app/montagem_da_barra.hpp"
#include "barra/comandos.hpp"
#include "base/json.hpp"
#include "hotkey/combinacao.hpp"
#include "lib/config.hpp"

namespace vozelo::app {
namespace {

struct CasoDeFixar {
  // Becomes the last part of the test's name, where only letters, digits and underscores are
  // allowed.
  const char* nome;
  bool disco_falha;
};

class FixarBarraTeste : public ::testing::TestWithParam<CasoDeFixar> {};

TEST_P(FixarBarraTeste, AMemoriaMudaSoComOArquivoGravado) {
  teste::MundoDoApp m;
  // A file where the data folder's parent should be: nothing can be written under it.
  m.raiz.escrever(m.raiz / "arquivo", "não é uma pasta");
  const auto pasta = GetParam().disco_falha ? m.raiz / "arquivo" / "dados" : m.pasta;
  // The state is built by hand because its folder depends on the case.
  auto novo = std::make_unique<nucleo::AppState>(pasta);
  lib::Config antes;
  antes.onboarding_visto = true;
  novo->config.trocar(antes);
  m.app.guardar_estado(std::move(novo));
  // Read back through the application, which now owns it; `novo` is null after the move.
  nucleo::AppState& estado = *m.app.ler_estado();
  estado.barra = montar_barra(m.app, estado);
  // The window is created by a posted function, so the loop has to run once before the window can
  // be found and moved.
  estado.barra->agendar_criar(estado.config.copia());
  m.aplicacao.rodar_postadas();
  ASSERT_NE(m.janelas.falsa("barra"), nullptr);
  (void)m.janelas.falsa("barra")->mover({300, 411});

  teste::DespachanteDoApp d{m.tarefas, [&m] { return m.app.ler_estado(); }, &m.app};
  barra::registrar_comandos(d);
  lib::Resposta resposta = std::unexpected(std::string("sem resposta"));
  d.despachar({"barra_fixar_posicao", *base::json::ler("{}"), false, [&](lib::Resposta r) { resposta = std::move(r); }});
  m.aplicacao.rodar_postadas();

  if (GetParam().disco_falha) {
    ASSERT_FALSE(resposta);
    // The initial text would mean that no reply came; the failure must bring its own.
    EXPECT_NE(resposta.error(), "sem resposta");
    EXPECT_EQ(estado.config.copia(), antes);
    // The window stays where it was dragged: a failed write does not pull it back.
    EXPECT_EQ(m.janelas.falsa("barra")->posicao_externa(), (plataforma::Posicao{300, 411}));
  } else {
    EXPECT_EQ(resposta, lib::Resposta("[300,411]"));
    lib::Config esperado = antes;
    // Fixing sets the anchor to "livre" together with both coordinates, here 300 and 411.
    // Comparing whole settings shows that nothing else changed.
    esperado.barra_ancora = "livre";
    esperado.barra_x = 300;
    esperado.barra_y = 411;
    EXPECT_EQ(estado.config.copia(), esperado);
    // Loaded again from the disk, as a new start would do, so memory and file are known to agree.
    EXPECT_EQ(lib::carregar_config(pasta, hotkey::validar_atalho), esperado);
  }
}

INSTANTIATE_TEST_SUITE_P(Discos, FixarBarraTeste,
                         ::testing::Values(CasoDeFixar{"Gravavel", false}, CasoDeFixar{"SemPoderGravar", true}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

}  // namespace
}  // namespace vozelo::app
