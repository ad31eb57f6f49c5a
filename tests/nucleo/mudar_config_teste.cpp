// The settings commit of the record in force changed by a function.
#include <gtest/gtest.h>

#include "apoio/mundo_do_app.hpp"
#include "hotkey/combinacao.hpp"
#include "lib/config.hpp"
#include "nucleo/aplicar_config.hpp"

namespace vozelo::nucleo {
namespace {

TEST(MudarConfig, MudaORegistroEmVigorEGravaOArquivo) {
  teste::MundoDoApp m;
  lib::Config atual;
  atual.modo = "email";
  atual.barra_ligada = false;
  AppState& estado = m.com_estado(atual);
  ASSERT_TRUE(mudar_config(m.app, estado, [](lib::Config& c) { c.sugeriu_automatico = true; }));
  lib::Config esperado = atual;
  esperado.sugeriu_automatico = true;
  EXPECT_EQ(estado.config.copia(), esperado);
  EXPECT_EQ(lib::carregar_config(m.pasta, hotkey::validar_atalho), esperado);
}

TEST(MudarConfig, MudaSobreOQueJaEstaEmVigor) {
  teste::MundoDoApp m;
  AppState& estado = m.com_estado();
  lib::Config trocado = estado.config.copia();
  trocado.modo = "whatsapp";
  estado.config.trocar(trocado);  // a commit that came before: the change is made on it, not on a stale copy
  ASSERT_TRUE(mudar_config(m.app, estado, [](lib::Config& c) { c.sugeriu_automatico = true; }));
  EXPECT_EQ(estado.config.copia().modo, "whatsapp");
  EXPECT_TRUE(estado.config.copia().sugeriu_automatico);
}

TEST(MudarConfig, ArquivoQueNaoGravaNaoMudaNada) {
  teste::PastaTemporaria raiz;
  raiz.escrever(raiz / "arquivo", "x");
  teste::MundoDoApp m;
  AppState estado(raiz / "arquivo" / "dados");
  const lib::Config atual = estado.config.copia();
  EXPECT_FALSE(mudar_config(m.app, estado, [](lib::Config& c) { c.sugeriu_automatico = true; }));
  EXPECT_EQ(estado.config.copia(), atual);
}

}  // namespace
}  // namespace vozelo::nucleo
