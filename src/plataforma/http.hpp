// The HTTPS client facility: one request at a time per call, blocking the calling thread (never the main
// thread), with a per-request time limit. Server certificates are always checked against the system's
// store and redirects are never followed. Thread-safe: one client serves every thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vozelo::plataforma {

struct ParteMultipart {
  std::string nome;                          // form field name
  std::optional<std::string> nome_arquivo;   // file name, for a file part
  std::optional<std::string> tipo;           // content type of the part
  std::string dados;
};

struct PedidoHttp {
  std::string metodo = "GET";                              // "GET", "POST", "PATCH", "DELETE", ...
  std::string url;
  std::vector<std::pair<std::string, std::string>> cabecalhos;  // sent in this order
  std::string corpo;                                       // ignored when `partes` is not empty
  std::vector<ParteMultipart> partes;                      // a multipart/form-data body
  std::optional<std::chrono::milliseconds> limite;         // time limit of this request; else the client's
};

struct RespostaHttp {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> cabecalhos;  // names in lower case
  std::string corpo;

  const std::string* cabecalho(std::string_view nome_minusculo) const {
    for (const auto& [k, v] : cabecalhos)
      if (k == nome_minusculo) return &v;
    return nullptr;
  }
};

// A request that got no HTTP reply: `texto` is one line describing the transport error (no connection,
// DNS, TLS...); `tempo_esgotado` is true when the time limit was reached.
struct FalhaHttp {
  std::string texto;
  bool tempo_esgotado = false;
};

class ClienteHttp {
 public:
  virtual ~ClienteHttp() = default;
  // Any HTTP status is a reply (the caller judges it); only a transport failure is an error.
  virtual std::expected<RespostaHttp, FalhaHttp> enviar(const PedidoHttp& pedido) = 0;
};

}  // namespace vozelo::plataforma
