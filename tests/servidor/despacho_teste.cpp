// The account commands through the real dispatcher, against the stand-in.
#include <gtest/gtest.h>

#include "ambiente.hpp"
#include "apoio/despachante_do_app.hpp"
#include "base/canal.hpp"
#include "base/tarefas.hpp"
#include "conta/comandos.hpp"
#include "feedback/comandos.hpp"
#include "medida/comandos.hpp"
#include "perfil/comandos.hpp"
#include "nucleo/estado.hpp"

namespace vozelo {
namespace {

// The account commands wired to a dispatcher as the panel would reach them. Member order matters:
// the state takes its folder from the environment, and the dispatcher takes the tasks and a way to
// reach the state, so each is built after what it needs and destroyed before it.
struct PainelDoDespacho {
  teste::AmbienteDoBackend ambiente;
  nucleo::AppState estado{ambiente.pasta / "dados"};
  base::Tarefas tarefas{2, 1};
  teste::DespachanteDoApp despachante{tarefas, [this] { return &estado; }};

  PainelDoDespacho() {
    // The environment keeps ownership of the account, so this pointer has a deleter that does
    // nothing; an ordinary one would delete the account a second time. The environment is the
    // first member and so outlives the state that borrows it.
    estado.conta = std::shared_ptr<conta::Conta>(ambiente.conta.get(), [](conta::Conta*) {});
    conta::registrar_comandos(despachante);
    perfil::registrar_comandos(despachante);
    feedback::registrar_comandos(despachante);
    medida::registrar_comandos(despachante);
  }
  // Turns the callback answer into a plain return value. The callback holds r by reference, so the
  // wait must come before the return. The arguments must be valid JSON, as the parsed value is
  // used without a check.
  lib::Resposta chamar(std::string nome, std::string argumentos) {
    base::Resposta<lib::Resposta> r;
    despachante.despachar({std::move(nome), *base::json::ler(argumentos), false, [&r](lib::Resposta x) { r.responder(std::move(x)); }});
    return *r.esperar();
  }
  // Puts success and failure into one string, so a test can compare either; the "falha: " prefix
  // marks an error.
  std::string texto(std::string nome, std::string argumentos) {
    auto r = chamar(std::move(nome), std::move(argumentos));
    return r ? *r : "falha: " + r.error();
  }
};

// The sign-up answer repeats the address as typed, capitals included, while the code is looked up
// and confirmed under the lower-case form. Signing out before the password sign-in makes sure the
// session comes from the password and not from the confirmation.
TEST(DespachoDaConta, CadastroConfirmacaoEEntradaPeloDespachante) {
  PainelDoDespacho p;
  EXPECT_EQ(p.texto("conta_cadastrar", R"({"email":"Ze@Exemplo.com","senha":"12345678"})"),
            R"({"entrou":false,"email":"Ze@Exemplo.com","cota":null,"confirmar":true})");
  const std::string codigo = *p.ambiente.servidor.ultimo_codigo("ze@exemplo.com");
  const std::string entrou = p.texto("conta_confirmar_email", R"({"email":"ze@exemplo.com","codigo":")" + codigo + R"("})");
  EXPECT_TRUE(entrou.starts_with(R"({"entrou":true,"email":"ze@exemplo.com","cota":{)")) << entrou;
  EXPECT_EQ(p.texto("conta_sair", "{}"), R"({"entrou":false,"email":"","cota":null,"confirmar":false})");
  EXPECT_TRUE(p.texto("conta_entrar_senha", R"({"email":"ze@exemplo.com","senha":"12345678"})").starts_with(R"({"entrou":true)"));
  EXPECT_TRUE(p.texto("conta_estado", "{}").starts_with(R"({"entrou":true,"email":"ze@exemplo.com")"));
}

// Runs in order on one signed-in account, so later lines rest on earlier ones: the name saved is
// the name read back in the profile.
TEST(DespachoDaConta, ArgumentosEResultadosDasOutrasChamadas) {
  PainelDoDespacho p;
  p.ambiente.entrar_como("ana@exemplo.com");
  EXPECT_EQ(p.texto("feedback_enviar", R"({"texto":"oi","deOnde":"ajustes"})"), "null");
  EXPECT_EQ(p.texto("feedback_enviar", R"({"nota":null,"texto":"oi","deOnde":"ajustes"})"), "null");
  // A missing grade and an explicit null are both accepted, and the latest body shows the grade
  // sent as null.
  EXPECT_EQ(p.ambiente.servidor.pedidos_a("POST", "/rest/v1/rpc/enviar_feedback").back().corpo.substr(0, 12), R"({"p_nota":nu)");
  EXPECT_TRUE(p.texto("feedback_enviar", R"({"nota":256,"texto":"oi","deOnde":"ajustes"})").starts_with("falha: invalid args `nota` for command `feedback_enviar`"));
  // Still two requests: the grade of 256 was refused before anything reached the server.
  EXPECT_EQ(p.ambiente.servidor.pedidos_a("POST", "/rest/v1/rpc/enviar_feedback").size(), 2u);
  EXPECT_EQ(p.texto("transformar_texto", R"({"texto":"abc","tipo":"conciso"})"), R"("conciso: abc")");
  EXPECT_EQ(p.texto("medir", R"({"tipo":"app_abriu","instalacao":"x"})"), "null");
  EXPECT_EQ(p.texto("origem_declarar", R"({"canal":"amigo"})"), "null");
  EXPECT_EQ(p.texto("perfil_salvar_nome", R"({"nome":"Ana"})"), "null");
  EXPECT_EQ(p.texto("perfil_dados", "{}"), R"({"nome":"Ana","email":"ana@exemplo.com","criado_em":"2025-03-14T12:00:00.000000+00:00"})");
  EXPECT_EQ(p.texto("perfil_foto", "{}"), "null");
  EXPECT_EQ(p.texto("perfil_salvar_foto", R"({"base64":"aGVsbG8="})"), "falha: esse arquivo não é uma imagem");
  // Removing succeeds even though no photo was stored, the one attempt above having been refused.
  EXPECT_EQ(p.texto("perfil_remover_foto", "{}"), "null");
  EXPECT_EQ(p.texto("novidades", "{}"), "[]");  // the build's feed address is not this stand-in's port
  EXPECT_TRUE(p.texto("conta_cota", "{}").starts_with(R"({"teto":2000)"));
  EXPECT_TRUE(p.texto("conta_entrar", R"({"email":"ana@exemplo.com"})").starts_with("falha: invalid args `codigo`"));
}

// The state's account is left unset while the same commands are registered. The account's state is
// then refused with the text for an absent state, but the release notes and the photo answer with
// an empty list and null, so their callers need no error path.
TEST(DespachoDaConta, SemBackendAsChamadasRecusamENovidadesFicaVazia) {
  teste::PastaTemporaria pasta;
  nucleo::AppState estado{pasta.caminho()};
  base::Tarefas tarefas{1, 1};
  teste::DespachanteDoApp d{tarefas, [&] { return &estado; }};
  conta::registrar_comandos(d);
  perfil::registrar_comandos(d);
  feedback::registrar_comandos(d);
  medida::registrar_comandos(d);
  // Sends an empty object as arguments and waits for the answer before r goes out of scope.
  const auto chamar = [&](std::string nome) {
    base::Resposta<lib::Resposta> r;
    d.despachar({std::move(nome), base::json::Valor(base::json::Objeto{}), false, [&r](lib::Resposta x) { r.responder(std::move(x)); }});
    return *r.esperar();
  };
  EXPECT_EQ(chamar("conta_estado").error(), lib::texto_estado_ausente("conta", "conta_estado"));
  EXPECT_EQ(*chamar("novidades"), "[]");
  EXPECT_EQ(*chamar("perfil_foto"), "null");
}

}  // namespace
}  // namespace vozelo
