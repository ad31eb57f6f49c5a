// A scripted HTTP client for core tests: it keeps every request it was given and answers each with the
// function the test set (by default a 200 with an empty body). Thread-safe.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "plataforma/http.hpp"

namespace vozelo::plataforma::teste {

class ClienteHttpDeTeste final : public ClienteHttp {
 public:
  using Responder = std::function<std::expected<RespostaHttp, FalhaHttp>(const PedidoHttp&)>;

  void responder_com(Responder r) {
    std::lock_guard t(m_);
    responder_ = std::move(r);
  }

  std::expected<RespostaHttp, FalhaHttp> enviar(const PedidoHttp& pedido) override {
    Responder r;
    {
      std::lock_guard t(m_);
      pedidos_.push_back(pedido);
      r = responder_;
    }
    if (r) return r(pedido);
    return RespostaHttp{200, {}, {}};
  }

  std::vector<PedidoHttp> pedidos() const {
    std::lock_guard t(m_);
    return pedidos_;
  }

 private:
  mutable std::mutex m_;
  std::vector<PedidoHttp> pedidos_;
  Responder responder_;
};

}  // namespace vozelo::plataforma::teste
