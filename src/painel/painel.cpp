/*
 * Loads the administrator's dashboard by sending a fixed set of procedure calls together and
 * reading each reply into its own member of one `PainelAdmin`. `consultas_do_painel` lists the
 * calls, and `carregar_painel_admin` holds a table of readers in the same order; the request's
 * index is the only link between the two. The readers come from `lista_em` and `primeira_em`,
 * which bind a member and leave the row checks to `linhas_do_rpc`.
 */
#include "painel/painel.hpp"

#include <functional>

#include "conta/token.hpp"
#include "painel/rpc_admin.hpp"

namespace vozelo::painel {
namespace {

using base::json::Objeto;
using base::json::Valor;
using Resultado = std::expected<plataforma::RespostaHttp, plataforma::FalhaHttp>;

// Reads one reply into its place of the dashboard; the message when it does not read.
using Leitor = std::function<std::optional<std::string>(Resultado, PainelAdmin&)>;

// The row type follows from the member pointer, so naming the member also chooses how its reply is
// read. The member is assigned only after the whole list has been read.
template <class R>
Leitor lista_em(std::vector<R> PainelAdmin::*membro) {
  return [membro](Resultado r, PainelAdmin& p) -> std::optional<std::string> {
    auto linhas = linhas_do_rpc<R>(std::move(r));
    if (!linhas) return std::move(linhas.error());
    p.*membro = std::move(*linhas);
    return std::nullopt;
  };
}

// The first row, or the record's default when there is none; later rows are dropped.
template <class R>
Leitor primeira_em(R PainelAdmin::*membro) {
  // Every row of the reply is read before the first is taken, so a bad later row still fails the
  // call.
  return [membro](Resultado r, PainelAdmin& p) -> std::optional<std::string> {
    auto linhas = linhas_do_rpc<R>(std::move(r));
    if (!linhas) return std::move(linhas.error());
    p.*membro = linhas->empty() ? R{} : std::move(linhas->front());
    return std::nullopt;
  };
}

}  // namespace

// Adding, removing or moving a call here needs the same change in `leitores`, or replies are read
// as the wrong kind of row.
std::vector<Consulta> consultas_do_painel(bool incluir, std::int32_t dias, const std::optional<std::string>& busca) {
  const auto corpo_1 = [&] { return Valor(Objeto{}).por("p_incluir_admins", incluir); };
  const auto corpo_2 = [&] { return Valor(Objeto{}).por("p_dias", dias).por("p_incluir_admins", incluir); };
  const auto corpo_3 = [&] { return Valor(Objeto{}).por("p_dias", dias); };
  const auto corpo_4 = [&] {
    return Valor(Objeto{})
        .por("p_busca", busca ? Valor(*busca) : Valor())
        .por("p_incluir_admins", incluir)
        .por("p_limite", 200)
        .por("p_offset", 0);
  };
  const auto corpo_5 = [] { return Valor(Objeto{}).por("p_limite", 100); };
  const auto corpo_6 = [] { return Valor(Objeto{}); };
  std::vector<Consulta> c;
  c.push_back({"admin_resumo", corpo_1()});
  c.push_back({"admin_funil_lp", corpo_2()});
  c.push_back({"admin_dia_a_dia", corpo_2()});
  c.push_back({"admin_conteudos", corpo_3()});
  c.push_back({"admin_uso", corpo_2()});
  c.push_back({"admin_canais", corpo_2()});
  c.push_back({"admin_dispositivos", corpo_2()});
  c.push_back({"admin_usuarios", corpo_4()});
  c.push_back({"saude_dos_motores", corpo_6()});
  c.push_back({"escada_dos_motores", corpo_6()});
  c.push_back({"admin_feedbacks", corpo_5()});
  c.push_back({"admin_feedback_resumo", corpo_6()});
  return c;
}

std::expected<PainelAdmin, std::string> carregar_painel_admin(conta::Conta& conta, bool incluir, std::int32_t dias,
                                                              const std::optional<std::string>& busca) {
  // Checked first, so without a valid token none of the dashboard's requests is built or sent.
  const std::optional<std::string> token = conta::token_valido(conta);
  if (!token) return std::unexpected(std::string(kEntreNaSuaConta));

  // In the order of `consultas_do_painel`.
  const Leitor leitores[] = {
      primeira_em(&PainelAdmin::resumo),   lista_em(&PainelAdmin::funil),
      lista_em(&PainelAdmin::dias),        lista_em(&PainelAdmin::conteudos),
      lista_em(&PainelAdmin::uso),         lista_em(&PainelAdmin::canais),
      lista_em(&PainelAdmin::dispositivos), lista_em(&PainelAdmin::usuarios),
      lista_em(&PainelAdmin::motores),     lista_em(&PainelAdmin::escada),
      lista_em(&PainelAdmin::feedbacks),   primeira_em(&PainelAdmin::feedback_resumo),
  };
  const nuvem::Backend& b = conta.backend();
  std::vector<plataforma::PedidoHttp> pedidos;
  for (auto& c : consultas_do_painel(incluir, dias, busca))
    pedidos.push_back(pedido_rpc_admin(b, *token, c.procedimento, std::move(c.parametros)));

  PainelAdmin painel;
  std::optional<std::string> falha;
  std::size_t prontas = 0;
  // The lambda writes to locals by reference, which holds because the call blocks until the
  // requests are over. Returning true goes on and false abandons the rest, so `falha` is never
  // overwritten by a later success.
  b.cliente->enviar_juntos(pedidos, [&](std::size_t k, Resultado r) {
    if (k >= std::size(leitores)) return true;
    falha = leitores[k](std::move(r), painel);
    ++prontas;
    return !falha;
  });
  // A reader's message goes first: after an early stop `prontas` is short as well, and the count
  // check would hide the real cause.
  if (falha) return std::unexpected(std::move(*falha));
  // A client that returned without every outcome is a failure too, never a partial dashboard.
  if (prontas != std::size(leitores)) return std::unexpected(std::string(kRespostaIlegivel));
  return painel;
}

}  // namespace vozelo::painel
