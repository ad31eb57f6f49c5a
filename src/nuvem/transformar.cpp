/*
 * Asks the server to rewrite a text and returns the `texto` of its reply. One signed POST carries
 * the text and the kind; a failed transport, a refused status, bad JSON and a wrong shape each
 * return their own message.
 */
#include "nuvem/transformar.hpp"

#include "base/registro.hpp"

namespace vozelo::nuvem {

using namespace std::chrono_literals;

std::expected<std::string, std::string> pedir_transformacao(const Backend& b, std::string_view token,
                                                            std::string_view texto, std::string_view tipo) {
  base::json::Valor corpo{base::json::Objeto{}};
  corpo.por("texto", texto).por("tipo", tipo);
  auto r = b.cliente->enviar(pedido_assinado(b, "POST", "/functions/v1/transformar", token, &corpo, 30s));
  if (!r) return std::unexpected(r.error().texto);
  if (!e_sucesso(r->status)) return std::unexpected(recusa_do_servidor(r->status));
  auto v = base::json::ler(r->corpo);
  if (!v) return std::unexpected(std::move(v.error()));
  if (!v->objeto()) return std::unexpected(base::json::tipo_invalido(*v, "um objeto"));
  const base::json::Valor* t = v->membro("texto");
  // Absent and null share one message, while a wrong type names the field.
  if (!t || t->e_nulo()) return std::unexpected(std::string("resposta sem texto"));
  if (!t->texto()) return std::unexpected("no campo `texto`: " + base::json::tipo_invalido(*t, "um texto"));
  return *t->texto();
}

}  // namespace vozelo::nuvem
