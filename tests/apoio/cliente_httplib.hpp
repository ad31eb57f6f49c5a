// An HTTP client facility on cpp-httplib for tests against a server on 127.0.0.1 (plain HTTP only). It
// keeps every request it sends, so a test can check what went out (header order included) as well as what
// the server saw. Thread-safe: one connection per request.
#pragma once

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <regex>
#include <vector>

#include "plataforma/http.hpp"

namespace vozelo::teste {

class ClienteHttplib final : public plataforma::ClienteHttp {
 public:
  std::expected<plataforma::RespostaHttp, plataforma::FalhaHttp> enviar(const plataforma::PedidoHttp& p) override {
    {
      std::lock_guard t(trava_);
      enviados_.push_back(p);
    }
    static const std::regex forma(R"(^http://([^/:]+):(\d+)(/.*)$)");
    std::smatch m;
    if (!std::regex_match(p.url, m, forma)) return std::unexpected(plataforma::FalhaHttp{"endereço inválido", false});
    httplib::Client cliente(m[1].str(), std::stoi(m[2].str()));
    const auto limite = p.limite.value_or(std::chrono::milliseconds(60'000));
    cliente.set_read_timeout(std::chrono::duration_cast<std::chrono::seconds>(limite).count(),
                             static_cast<time_t>((limite.count() % 1000) * 1000));
    httplib::Headers cabecalhos;
    for (const auto& [k, v] : p.cabecalhos) cabecalhos.emplace(k, v);
    httplib::MultipartFormDataItems itens;
    for (const auto& parte : p.partes)
      itens.push_back({parte.nome, parte.dados, parte.nome_arquivo.value_or(""), parte.tipo.value_or("")});
    auto r = p.partes.empty() ? cliente.Post(m[3].str(), cabecalhos, p.corpo, "application/json")
                              : cliente.Post(m[3].str(), cabecalhos, itens);
    if (!r) {
      const auto erro = r.error();
      return std::unexpected(plataforma::FalhaHttp{httplib::to_string(erro), erro == httplib::Error::Read});
    }
    plataforma::RespostaHttp resposta;
    resposta.status = r->status;
    resposta.corpo = r->body;
    for (const auto& [k, v] : r->headers) {
      std::string nome = k;
      for (auto& c : nome) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      resposta.cabecalhos.emplace_back(nome, v);
    }
    return resposta;
  }

  std::vector<plataforma::PedidoHttp> enviados() const {
    std::lock_guard t(trava_);
    return enviados_;
  }

 private:
  mutable std::mutex trava_;
  std::vector<plataforma::PedidoHttp> enviados_;
};

}  // namespace vozelo::teste
