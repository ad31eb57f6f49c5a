/*
 * Sends one phrase through the command table and expects it back cleaned, as JSON text: outer
 * quotes gone, the dash turned into a comma, no space before the question mark.
 */
#include <gtest/gtest.h>

#include "base/tarefas.hpp"
#include "apoio/despachante_do_app.hpp"
#include "lib/despacho.hpp"
#include "nucleo/estado.hpp"
#include "app/comandos_das_areas.hpp"

namespace vozelo::app {
namespace {

TEST(ComandosDoTexto, TestarTextoPassaPelaCadeia) {
  base::Tarefas tarefas(1, 1);
  nucleo::AppState estado("/nao-usada");
  teste::DespachanteDoApp d(tarefas, [&] { return &estado; });
  registrar_comandos_do_texto(d);
  // Starts as an error, so a reply that never comes fails the comparison.
  lib::Resposta resposta = std::unexpected(std::string("sem resposta"));
  d.despachar({"testar_texto", *base::json::ler(R"({"frase":"\"Bom dia — tudo bem ?\""})"), false,
               [&](lib::Resposta r) { resposta = std::move(r); }});
  EXPECT_EQ(resposta, lib::Resposta(R"("Bom dia, tudo bem?")"));
}

}  // namespace
}  // namespace vozelo::app
