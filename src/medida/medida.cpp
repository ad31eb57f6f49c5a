/*
 * Sends two small reports through the backend's HTTP client and waits for each reply. `medir`
 * checks its input, needs no token and only logs a failed send, whereas `origem_declarar` must
 * first obtain a valid token and returns its failures as text.
 */
#include "medida/medida.hpp"

#include <fmt/format.h>

#include "conta/token.hpp"
#include "lib/diario.hpp"

namespace vozelo::medida {

using namespace std::chrono_literals;

bool instalacao_valida(std::string_view id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    // Zero-based places of the hyphens, which split the id into groups of 8, 4, 4, 4 and 12.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

void medir(const nuvem::Backend& b, std::string_view tipo, std::string_view instalacao, const nuvem::Registrador& diario) {
  if ((tipo != "app_abriu" && tipo != "cadastro_erro") || !instalacao_valida(instalacao)) return;
  base::json::Valor corpo{base::json::Objeto{}};
  corpo.por("visita", instalacao).por("tipo", tipo);
  plataforma::PedidoHttp p;
  p.metodo = "POST";
  p.url = b.endereco_base + "/functions/v1/lp-evento";
  p.cabecalhos.emplace_back("content-type", "application/json");
  p.corpo = base::json::compacto(corpo);
  p.limite = 5s;
  auto r = b.cliente->enviar(p);
  if (!r) {
    const std::string linha = fmt::format("[medida] {} não subiu: {}", tipo, r.error().texto);
    lib::registrar(diario, linha);
  }
}

std::expected<void, std::string> origem_declarar(conta::Conta& conta, std::string_view canal) {
  auto token = conta::token_valido(conta);
  // Replaces whatever error the token gave, so the page shows the same request to sign in for any
  // cause.
  if (!token) return std::unexpected(std::string("entre na sua conta."));
  base::json::Valor corpo{base::json::Objeto{}};
  corpo.por("p_canal", canal);
  const auto& b = conta.backend();
  auto r = b.cliente->enviar(nuvem::pedido_assinado(b, "POST", "/rest/v1/rpc/declarar_origem", *token, &corpo, 10s));
  if (!r) return std::unexpected(r.error().texto);
  // A reply did arrive but with a refusing status, which is a separate case from the failed send
  // above.
  if (!nuvem::e_sucesso(r->status)) return std::unexpected(nuvem::recusa_do_servidor(r->status));
  return {};
}

}  // namespace vozelo::medida
