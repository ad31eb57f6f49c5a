// The manual exception as the settings apply makes it, through the shell's `aplicar_config`.
#include <gtest/gtest.h>

#include "apoio/mundo_do_app.hpp"
#include "automatico/mapa.hpp"
#include "nucleo/aplicar_config.hpp"

namespace vozelo::automatico {
namespace {

// With automatic mode on, a mode picked by hand leaves an exception behind for the app last
// dictated into, and one event carries the new mode to the pages as a JSON string, quotes
// included.
TEST(ExcecaoNoAplicar, TrocaNaMaoGuardaExcecaoEAvisa) {
  teste::MundoDoApp m;
  lib::Config atual;
  atual.modo_automatico = true;
  nucleo::AppState& estado = m.com_estado(atual);
  estado.ultimo_app.trocar({"cursor.exe", "projeto"});
  lib::Config nova = atual;
  nova.modo = "email";
  ASSERT_TRUE(nucleo::aplicar_config(m.app, estado, nova));
  EXPECT_EQ(estado.excecao_manual.copia(), (Excecao{std::in_place, "cursor.exe", "email"}));
  const auto entregues = m.janelas.entregues();
  ASSERT_EQ(entregues.size(), 1u);
  EXPECT_EQ(entregues[0].evento, "automatico-excecao");
  EXPECT_EQ(entregues[0].dados, "\"email\"");
  EXPECT_EQ(modo_do_ditado(estado.config.copia(), {"cursor.exe", "projeto"}, estado.excecao_manual,
                           estado.mapa_automatico),
            "email");
}

TEST(ExcecaoNoAplicar, ArquivoQueNaoGravaMantemAExcecaoJaAvisada) {
  teste::PastaTemporaria raiz;
  // A regular file sits where a parent folder is needed, so nothing can be created under it and
  // the settings write must fail.
  raiz.escrever(raiz / "arquivo", "x");
  teste::MundoDoApp m;
  nucleo::AppState estado(raiz / "arquivo" / "dados");
  lib::Config atual;
  atual.modo_automatico = true;
  estado.config.trocar(atual);
  estado.ultimo_app.trocar({"chrome.exe", "(2) Caixa - Gmail - Google Chrome"});
  lib::Config nova = atual;
  nova.modo = "whatsapp";
  // The failed save leaves the settings in force as they were, yet the exception and its event
  // stay: neither is rolled back.
  EXPECT_FALSE(nucleo::aplicar_config(m.app, estado, nova));
  EXPECT_EQ(estado.config.copia(), atual);
  // For this browser title the key also names the site, "chrome.exe|gmail", whereas the editor
  // above is keyed by its executable alone.
  EXPECT_EQ(estado.excecao_manual.copia(), (Excecao{std::in_place, "chrome.exe|gmail", "whatsapp"}));
  EXPECT_EQ(m.janelas.entregues().size(), 1u);
}

// No last app is set here, so there is nothing to key an exception by; the mode change itself
// still commits.
TEST(ExcecaoNoAplicar, SemDitadoAindaNaoGuardaNada) {
  teste::MundoDoApp m;
  lib::Config atual;
  atual.modo_automatico = true;
  nucleo::AppState& estado = m.com_estado(atual);
  lib::Config nova = atual;
  nova.modo = "email";
  ASSERT_TRUE(nucleo::aplicar_config(m.app, estado, nova));
  EXPECT_FALSE(estado.excecao_manual.copia().has_value());
  EXPECT_TRUE(m.janelas.entregues().empty());
  EXPECT_EQ(estado.config.copia().modo, "email");
}

}  // namespace
}  // namespace vozelo::automatico
