/*
 * Builds the requests sent to the backend and words its refusals. The address, key and version
 * come from macros with fallbacks, and `backend_da_construcao` gathers what a call needs into a
 * `Backend`. The two request builders only fill a `PedidoHttp`, and sending it is left to the
 * caller. Afterwards `recusa_do_servidor` turns a bad status into a message, and `ler_objeto_com`
 * parses a body and checks its keys.
 */
#include "nuvem/pedido.hpp"

#include <cstdlib>

#include <fmt/format.h>

#include "lib/valor_da_construcao.hpp"

namespace vozelo::nuvem {

#ifndef VOZELO_ENDERECO_BASE
// Each of these four macros is a fallback, used only when the build does not define the name
// itself.
#define VOZELO_ENDERECO_BASE "https://backend.vozelo.invalid"
#endif
#ifndef VOZELO_CHAVE_PUBLICA
#define VOZELO_CHAVE_PUBLICA "chave-publica-de-exemplo"
#endif
#ifndef VOZELO_ENDERECO_NOVIDADES
#define VOZELO_ENDERECO_NOVIDADES "https://vozelo.invalid/atualiza/novidades.json"
#endif
#ifndef VOZELO_VERSAO
#define VOZELO_VERSAO "0.0.0"
#endif

using lib::valor_da_construcao;

// The name goes along as text because a test build looks up the environment variable so called;
// the macro's value is what applies otherwise.
std::string endereco_base_da_construcao() { return valor_da_construcao("VOZELO_ENDERECO_BASE", VOZELO_ENDERECO_BASE); }
Backend backend_da_construcao(std::shared_ptr<plataforma::ClienteHttp> cliente) {
  // The key is taken straight from the macro, so a test build that changes the address through the
  // environment still sends the built-in key.
  return Backend{endereco_base_da_construcao(), VOZELO_CHAVE_PUBLICA, std::move(cliente)};
}
std::string endereco_das_novidades_da_construcao() {
  return valor_da_construcao("VOZELO_ENDERECO_NOVIDADES", VOZELO_ENDERECO_NOVIDADES);
}
std::string versao_do_programa() { return VOZELO_VERSAO; }

// The views point at string literals, so they stay valid for the whole run. A code not listed
// still gets a text: 599 renders as "599 <unknown status code>" in `status_com_frase`.
std::string_view frase_do_status(int s) {
  switch (s) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return "<unknown status code>";
  }
}

std::string status_com_frase(int status) { return fmt::format("{} {}", status, frase_do_status(status)); }
std::string recusa_do_servidor(int status) { return fmt::format("o servidor recusou ({})", status_com_frase(status)); }

// Unlike `pedido_assinado`, this always carries a body and leaves `limite` at its default, so the
// client's own limit holds.
plataforma::PedidoHttp pedido_de_autenticacao(const Backend& b, std::string metodo, std::string_view caminho,
                                              const base::json::Valor& corpo, std::optional<std::string_view> token) {
  plataforma::PedidoHttp p;
  p.metodo = std::move(metodo);
  // Plain joining: the base has no trailing slash, so `caminho` must begin with one, as in
  // "/functions/v1/transformar".
  p.url = b.endereco_base + std::string(caminho);
  p.cabecalhos.emplace_back("apikey", b.chave_publica);
  // Without a token the header is left out altogether, not sent with an empty value.
  if (token) p.cabecalhos.emplace_back("Authorization", "Bearer " + std::string(*token));
  p.cabecalhos.emplace_back("content-type", "application/json");
  p.corpo = base::json::compacto(corpo);
  return p;
}

plataforma::PedidoHttp pedido_assinado(const Backend& b, std::string metodo, std::string_view caminho,
                                       std::string_view token, const base::json::Valor* corpo,
                                       std::chrono::milliseconds limite) {
  plataforma::PedidoHttp p;
  p.metodo = std::move(metodo);
  p.url = b.endereco_base + std::string(caminho);
  p.cabecalhos.emplace_back("apikey", b.chave_publica);
  p.cabecalhos.emplace_back("Authorization", "Bearer " + std::string(token));
  // A null `corpo` means a request with neither content type nor body; an empty JSON object is
  // still a body and is sent as one.
  if (corpo) {
    p.cabecalhos.emplace_back("content-type", "application/json");
    p.corpo = base::json::compacto(*corpo);
  }
  p.limite = limite;
  return p;
}

std::optional<std::string> chave_ausente(const base::json::Valor& v, std::initializer_list<std::string_view> exigidas) {
  // Keys are looked up in objects only. For any other kind of value the empty result means that
  // nothing was checked, not that the keys are there.
  if (!v.objeto()) return std::nullopt;
  // Keys are tried in the order given, so when several are missing the message names the first of
  // them.
  for (const auto k : exigidas)
    if (!v.membro(k)) return fmt::format("falta o campo `{}`", k);
  return std::nullopt;
}

std::expected<base::json::Valor, std::string> ler_objeto_com(std::string_view corpo,
                                                             std::initializer_list<std::string_view> exigidas) {
  // A syntax error is reported before any missing key, since the keys can only be checked on a
  // value that parsed.
  auto v = base::json::ler(corpo);
  if (!v) return std::unexpected(std::move(v.error()));
  if (auto falta = chave_ausente(*v, exigidas)) return std::unexpected(std::move(*falta));
  return v;
}

}  // namespace vozelo::nuvem
