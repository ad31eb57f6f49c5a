/*
 * Sends one rating and/or text to the backend on behalf of the signed-in account. The sender first
 * gets a valid token, then refuses an empty form, and only then builds the body and posts it,
 * waiting for the answer. The emptiness test and the body both use the same cleaned text, so what
 * is judged is what is sent. Failures come back as sentences for the user, while the status and
 * the server's answer go to the log.
 */
#include "feedback/feedback.hpp"

#include <fmt/format.h>

#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "conta/token.hpp"
#include "lib/diario.hpp"

namespace vozelo::feedback {

using namespace std::chrono_literals;

std::string texto_como_enviado(std::string_view texto) {
  const std::string limpo = base::utf8_saneado(base::aparar(texto));
  return std::string(base::cortar_em_pontos(limpo, 4000));
}

base::json::Valor corpo_do_feedback(std::optional<std::uint8_t> nota, std::string_view texto, std::string_view de_onde,
                                    std::string_view versao) {
  const std::string enviado = texto_como_enviado(texto);
  base::json::Valor corpo{base::json::Objeto{}};
  // A missing rating or an empty text is sent as an empty value, so all four keys are present. Any
  // origin other than "convite" is sent as "ajustes".
  corpo.por("p_nota", nota ? base::json::Valor(static_cast<int>(*nota)) : base::json::Valor())
      .por("p_texto", enviado.empty() ? base::json::Valor() : base::json::Valor(enviado))
      .por("p_de_onde", de_onde == "convite" ? "convite" : "ajustes")
      .por("p_versao", versao);
  return corpo;
}

std::expected<void, std::string> feedback_enviar(conta::Conta& conta, std::optional<std::uint8_t> nota,
                                                 std::string_view texto, std::string_view de_onde,
                                                 std::string_view versao) {
  auto token = conta::token_valido(conta);
  if (!token) return std::unexpected(std::string("Entra na sua conta pra me mandar isso."));
  // A rating alone is enough, and so is a text alone; white space counts as no text.
  if (!nota && texto_como_enviado(texto).empty())
    return std::unexpected(std::string("Escreve alguma coisa, ou dá uma nota."));
  const base::json::Valor corpo = corpo_do_feedback(nota, texto, de_onde, versao);
  const auto& b = conta.backend();
  auto r = b.cliente->enviar(nuvem::pedido_assinado(b, "POST", "/rest/v1/rpc/enviar_feedback", *token, &corpo, 12s));
  if (!r) return std::unexpected(std::string("Sem conexão agora. Tenta de novo daqui a pouco."));
  if (nuvem::e_sucesso(r->status)) return {};
  conta.registrar(fmt::format("[feedback] {}: {}", nuvem::status_com_frase(r->status), lib::texto_de_fora(r->corpo)));
  // Looked for before the status is judged, so the daily limit is reported as such whatever error
  // status carries it.
  if (r->corpo.find("muitos envios") != std::string::npos)
    return std::unexpected(std::string("Você já mandou bastante coisa hoje. Continua amanhã."));
  if (r->status == 401) return std::unexpected(std::string("Sua sessão expirou. Entra de novo e me manda."));
  return std::unexpected(std::string("Não consegui enviar agora. Tenta de novo em instantes."));
}

}  // namespace vozelo::feedback
