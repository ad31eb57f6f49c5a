/*
 * Calls the two microphone commands by name through the dispatcher, with JSON arguments as a page
 * would send them, and compares the JSON or error text that comes back. One test wires the audio
 * services into the state first; the other leaves them out, as before setup.
 */
#include <gtest/gtest.h>

#include "apoio/mundo_do_microfone.hpp"
#include "apoio/despachante_do_app.hpp"
#include "audio/comandos.hpp"
#include "base/tarefas.hpp"
#include "lib/despacho.hpp"
#include "nucleo/estado.hpp"

namespace vozelo::audio {
namespace {

// The dispatcher's lambda reads `estado` through `this`, so a test may fill `estado.audio` after
// construction.
struct Despacho {
  base::Tarefas tarefas{1, 1};
  nucleo::AppState estado{"/nao-usada"};
  teste::DespachanteDoApp despachante{tarefas, [this] { return &estado; }};

  lib::Resposta chamar(std::string nome, std::string argumentos) {
    // Replaced by the callback; if no answer comes before `despachar` returns, this error fails
    // the comparison.
    lib::Resposta resposta = std::unexpected(std::string("sem resposta"));
    despachante.despachar({std::move(nome), *base::json::ler(argumentos), false,
                           [&](lib::Resposta r) { resposta = std::move(r); }});
    return resposta;
  }
};

TEST(ComandosDeAudio, PeloDespachante) {
  teste::Mundo mundo;
  Despacho d;
  d.estado.audio = std::make_shared<ServicosDeAudio>();
  // Shared with `mundo`, so a failure set on its devices later reaches the commands.
  d.estado.audio->captador = mundo.captador;
  d.estado.audio->teste = std::make_unique<TesteDoMicrofone>(mundo.dependencias());
  auto& servicos = *d.estado.audio;
  audio::registrar_comandos(d.despachante);

  EXPECT_EQ(d.chamar("listar_microfones", "{}"), lib::Resposta(R"(["Mic"])"));
  EXPECT_EQ(d.chamar("mic_teste", R"({"ligar":true})"), lib::Resposta("null"));
  EXPECT_TRUE(mundo.ativo.load());
  EXPECT_EQ(d.chamar("mic_teste", R"({"ligar":false})"), lib::Resposta("null"));
  EXPECT_FALSE(mundo.ativo.load());

  // A string is not taken for a boolean. Only the start of the message is checked, as the rest is
  // the parser's detail.
  const auto errado = d.chamar("mic_teste", R"({"ligar":"true"})");
  ASSERT_FALSE(errado);
  EXPECT_TRUE(errado.error().starts_with("invalid args `ligar` for command `mic_teste`: ")) << errado.error();

  mundo.captador->estado().dispositivos[0].falha_ao_abrir = "não abriu";
  // Lets the microphone test that was switched off finish, so the next call is a new start that
  // meets the failure.
  servicos.teste->aguardar_fim();
  EXPECT_EQ(d.chamar("mic_teste", R"({"ligar":true})"), lib::Resposta(std::unexpected(std::string("não abriu"))));
}

// Listing answers an empty array, which a page can show as it is, while the microphone test has to
// fail.
TEST(ComandosDeAudio, AntesDoSetup) {
  Despacho d;
  audio::registrar_comandos(d.despachante);
  EXPECT_EQ(d.chamar("listar_microfones", "{}"), lib::Resposta("[]"));
  EXPECT_FALSE(d.chamar("mic_teste", R"({"ligar":true})"));
}

}  // namespace
}  // namespace vozelo::audio
