// The HTTPS client facility: one request at a time per call, blocking the calling thread (never the main
// thread), with a per-request time limit. Server certificates are always checked against the system's
// store and redirects are never followed. Thread-safe: one client serves every thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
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

// A request that got no HTTP reply: `texto` is one short Portuguese line describing the transport error
// (no connection, DNS, TLS...), fit for the user; `tempo_esgotado` is true when the time limit was reached.
struct FalhaHttp {
  std::string texto;
  bool tempo_esgotado = false;
};

class ClienteHttp {
 public:
  virtual ~ClienteHttp() = default;
  // Any HTTP status is a reply (the caller judges it); only a transport failure is an error.
  virtual std::expected<RespostaHttp, FalhaHttp> enviar(const PedidoHttp& pedido) = 0;

  // Bytes of the body so far, and its announced total (0: unknown).
  using Progresso = std::function<void(std::uint64_t recebidos, std::uint64_t total)>;
  // A download: as `enviar`, but a body longer than `maior_corpo` ends the request as a transport failure
  // (a port stops receiving at once, so nothing beyond it is held) and `progresso` (may be empty) is told
  // on the calling thread as the body arrives. This default, for doubles, holds the reply first.
  virtual std::expected<RespostaHttp, FalhaHttp> baixar(const PedidoHttp& pedido, std::uint64_t maior_corpo,
                                                        const Progresso& progresso) {
    auto r = enviar(pedido);
    if (r && r->corpo.size() > maior_corpo) return std::unexpected(FalhaHttp{"a resposta passou do tamanho esperado", false});
    if (r && progresso) progresso(r->corpo.size(), r->corpo.size());
    return r;
  }

  // Called with each request's position and outcome as it completes; false abandons the rest.
  using AoConcluir = std::function<bool(std::size_t indice, std::expected<RespostaHttp, FalhaHttp> resultado)>;

  // Sends every request at once and blocks the calling thread until each has its outcome or `ao_concluir`
  // returns false; then the requests still running are cancelled (their connections closed, their replies
  // never read) before this returns. `ao_concluir` runs on the calling thread, one outcome at a time. A
  // client that cannot overlap requests sends them one after another (this default).
  virtual void enviar_juntos(std::span<const PedidoHttp> pedidos, const AoConcluir& ao_concluir) {
    for (std::size_t k = 0; k < pedidos.size(); ++k)
      if (!ao_concluir(k, enviar(pedidos[k]))) return;
  }
};

}  // namespace vozelo::plataforma
