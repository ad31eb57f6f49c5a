/*
 * Sends one registered text command through the dispatcher and checks that the reply handed to the
 * callback is the phrase with its punctuation tidied.
 */
#include <gtest/gtest.h>

#include "base/tarefas.hpp"
#include "lib/despacho.hpp"
#include "lib/estado.hpp"
#include "texto/comandos.hpp"

namespace vozelo::texto {
namespace {

TEST(ComandosDoTexto, TestarTextoPassaPelaCadeia) {
  base::Tarefas tarefas(1, 1);
  lib::AppState estado("/nao-usada");
  lib::Despachante d(tarefas, [&] { return &estado; });
  registrar_comandos_do_texto(d);
  // Starts as an error, so the comparison fails if the callback never runs.
  lib::Resposta resposta = std::unexpected(std::string("sem resposta"));
  d.despachar({"testar_texto", *base::json::ler(R"({"frase":"\"Bom dia — tudo bem ?\""})"), false,
               [&](lib::Resposta r) { resposta = std::move(r); }});
  EXPECT_EQ(resposta, lib::Resposta(R"("Bom dia, tudo bem?")"));
}

}  // namespace
}  // namespace vozelo::texto
