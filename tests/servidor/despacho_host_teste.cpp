// The dispatch host against a stand-in on a free port of its own, handed to the host through the
// environment (test builds only): sign-up, confirmation and sign-in as the panel would make them, one
// request at a time.
#include <gtest/gtest.h>

#include <string>

#include "apoio/host_de_despacho.hpp"
#include "apoio/pasta_temporaria.hpp"
#include "base/json.hpp"
#include "nuvem/pedido.hpp"
#include "substituto.hpp"

namespace vozelo {
namespace {

class Host : public teste::HostDeDespacho {
 public:
  Host(const std::filesystem::path& pasta, const std::string& endereco_base)
      : HostDeDespacho(VOZELO_DESPACHO_EXE, pasta, endereco_base) {}
};

TEST(HostDeDespacho, CadastroConfirmacaoEEntradaContraOSubstituto) {
#ifndef VOZELO_ENDERECOS_DO_AMBIENTE
  GTEST_SKIP() << "esta construção não lê o endereço do backend do ambiente";
#endif
  teste::ServidorDeTeste servidor(0, nuvem::backend_da_construcao(nullptr).chave_publica);
  ASSERT_TRUE(servidor.rodando());

  teste::PastaTemporaria pasta;
  Host host(pasta / "dados", servidor.endereco());
  ASSERT_TRUE(host.ok());
  EXPECT_EQ(host.pedir("conta_cadastrar", R"({"email":"ze@exemplo.com","senha":"12345678"})"),
            R"({"ok":{"entrou":false,"email":"ze@exemplo.com","cota":null,"confirmar":true}})");
  const auto codigo = servidor.ultimo_codigo("ze@exemplo.com");
  ASSERT_TRUE(codigo);
  const std::string confirmado = host.pedir("conta_confirmar_email", R"({"email":"ze@exemplo.com","codigo":")" + *codigo + R"("})");
  EXPECT_TRUE(confirmado.starts_with(R"({"ok":{"entrou":true,"email":"ze@exemplo.com","cota":{)")) << confirmado;
  EXPECT_EQ(host.pedir("conta_sair", "{}"), R"({"ok":{"entrou":false,"email":"","cota":null,"confirmar":false}})");
  const std::string entrou = host.pedir("conta_entrar_senha", R"({"email":"ze@exemplo.com","senha":"12345678"})");
  EXPECT_TRUE(entrou.starts_with(R"({"ok":{"entrou":true)")) << entrou;
  EXPECT_EQ(servidor.pedidos_a("POST", "/auth/v1/token?grant_type=password").size(), 1u);
}

}  // namespace
}  // namespace vozelo
