// testar_texto through the dispatcher, over the state's dictionary and shortcuts.
#include <gtest/gtest.h>

#include "apoio/despachante_do_app.hpp"
#include "nucleo/estado.hpp"
#include "atalhos/comandos.hpp"
#include "base/tarefas.hpp"
#include "lib/despacho.hpp"

namespace vozelo::atalhos {
namespace {

TEST(ComandosDoTexto, TestarTextoPassaPelaCadeia) {
  base::Tarefas tarefas(1, 1);
  nucleo::AppState estado("/nao-usada");
  teste::DespachanteDoApp d(tarefas, [&] { return &estado; });
  registrar_comandos(d);
  // Starts as an error, so the comparison fails if the reply callback has not run by the time
  // despachar returns.
  lib::Resposta resposta = std::unexpected(std::string("sem resposta"));
  d.despachar({"testar_texto", *base::json::ler(R"({"frase":"\"Bom dia — tudo bem ?\""})"), false,
               [&](lib::Resposta r) { resposta = std::move(r); }});
  // Neither dictionary nor shortcuts are set up here; the changes expected are the outer quotes
  // dropped, the dash turned into a comma and the space before the question mark removed.
  EXPECT_EQ(resposta, lib::Resposta(R"("Bom dia, tudo bem?")"));
}

}  // namespace
}  // namespace vozelo::atalhos
