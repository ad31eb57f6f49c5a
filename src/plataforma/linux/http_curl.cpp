#include "plataforma/linux/http_curl.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>

namespace vozelo::plataforma::linux_ {
namespace {

// A reply larger than this is refused as a transport failure: nothing this program asks for comes near it.
constexpr std::size_t kMaiorResposta = 64u * 1024 * 1024;

void iniciar_curl_uma_vez() {
  static std::once_flag uma_vez;
  std::call_once(uma_vez, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Coleta {
  RespostaHttp resposta;
  std::uint64_t maior = kMaiorResposta;
  const ClienteHttp::Progresso* progresso = nullptr;
  std::uint64_t total = 0;
  bool excedeu = false;
};

std::size_t ao_receber_corpo(char* dados, std::size_t tamanho, std::size_t n, void* usuario) {
  auto* c = static_cast<Coleta*>(usuario);
  const std::size_t total = tamanho * n;
  if (total > c->maior - c->resposta.corpo.size()) {
    c->excedeu = true;
    return 0;
  }
  c->resposta.corpo.append(dados, total);
  if (c->progresso && *c->progresso) (*c->progresso)(c->resposta.corpo.size(), c->total);
  return total;
}

std::string aparado(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return std::string(s);
}

std::size_t ao_receber_cabecalho(char* dados, std::size_t tamanho, std::size_t n, void* usuario) {
  auto* c = static_cast<Coleta*>(usuario);
  const std::size_t total = tamanho * n;
  const std::string_view linha(dados, total);
  if (linha.starts_with("HTTP/")) {
    c->resposta.cabecalhos.clear();  // a new reply head (after a 100 Continue, say)
    return total;
  }
  const auto dois_pontos = linha.find(':');
  if (dois_pontos == std::string_view::npos) return total;
  std::string nome(linha.substr(0, dois_pontos));
  std::transform(nome.begin(), nome.end(), nome.begin(), [](unsigned char ch) { return std::tolower(ch); });
  c->resposta.cabecalhos.emplace_back(aparado(nome), aparado(linha.substr(dois_pontos + 1)));
  if (c->resposta.cabecalhos.back().first == "content-length") {
    const std::string& v = c->resposta.cabecalhos.back().second;
    std::uint64_t n = 0;
    bool ok = !v.empty() && v.size() <= 19;
    for (char ch : v) ok = ok && ch >= '0' && ch <= '9', n = n * 10 + static_cast<std::uint64_t>(ch - '0');
    c->total = ok ? n : 0;
    // A body announced beyond the bound is refused before any of it arrives.
    if (ok && n > c->maior) {
      c->excedeu = true;
      return 0;
    }
  }
  return total;
}

// One line, whatever curl put in its buffer.
std::string uma_linha(std::string s) {
  for (char& ch : s)
    if (ch == '\n' || ch == '\r') ch = ' ';
  return aparado(s);
}

struct Facil {
  CURL* h = curl_easy_init();
  ~Facil() {
    if (h) curl_easy_cleanup(h);
  }
};
struct Lista {
  curl_slist* l = nullptr;
  ~Lista() { curl_slist_free_all(l); }
  bool juntar(const std::string& linha) {
    curl_slist* nova = curl_slist_append(l, linha.c_str());
    if (!nova) return false;
    l = nova;
    return true;
  }
};
struct Mime {
  curl_mime* m = nullptr;
  ~Mime() { curl_mime_free(m); }
};

class ClienteCurl final : public ClienteHttp {
 public:
  explicit ClienteCurl(std::chrono::milliseconds limite) : limite_(limite) { iniciar_curl_uma_vez(); }

  std::expected<RespostaHttp, FalhaHttp> enviar(const PedidoHttp& pedido) override {
    return pedir(pedido, kMaiorResposta, nullptr);
  }
  std::expected<RespostaHttp, FalhaHttp> baixar(const PedidoHttp& pedido, std::uint64_t maior_corpo,
                                                const Progresso& progresso) override {
    return pedir(pedido, maior_corpo, &progresso);
  }

 private:
  std::expected<RespostaHttp, FalhaHttp> pedir(const PedidoHttp& pedido, std::uint64_t maior, const Progresso* progresso) {
    Facil facil;
    if (!facil.h) return std::unexpected(FalhaHttp{"não consegui preparar o pedido HTTP", false});
    CURL* h = facil.h;
    char erro[CURL_ERROR_SIZE] = {};
    Coleta coleta;
    coleta.maior = maior;
    coleta.progresso = progresso;
    Lista cabecalhos;
    Mime mime;

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(h, CURLOPT_URL, pedido.url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "");
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>((pedido.limite ? *pedido.limite : limite_).count()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &ao_receber_corpo);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &coleta);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &ao_receber_cabecalho);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &coleta);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, nullptr);

    bool ok = true;
    for (const auto& [nome, valor] : pedido.cabecalhos) ok = ok && cabecalhos.juntar(nome + ": " + valor);
    // curl adds these on its own; the backend sees only the headers the caller chose.
    ok = ok && cabecalhos.juntar("Accept:") && cabecalhos.juntar("Expect:");
    if (!ok) return std::unexpected(FalhaHttp{"não consegui preparar o pedido HTTP", false});
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos.l);

    const bool tem_corpo = !pedido.partes.empty() || !pedido.corpo.empty() || pedido.metodo == "POST" ||
                           pedido.metodo == "PUT" || pedido.metodo == "PATCH";
    if (!pedido.partes.empty()) {
      mime.m = curl_mime_init(h);
      for (const auto& p : pedido.partes) {
        curl_mimepart* parte = curl_mime_addpart(mime.m);
        curl_mime_name(parte, p.nome.c_str());
        curl_mime_data(parte, p.dados.data(), p.dados.size());
        if (p.nome_arquivo) curl_mime_filename(parte, p.nome_arquivo->c_str());
        if (p.tipo) curl_mime_type(parte, p.tipo->c_str());
      }
      curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.m);
    } else if (tem_corpo) {
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(pedido.corpo.size()));
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, pedido.corpo.data());
    }
    if (pedido.metodo == "GET" && !tem_corpo)
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    else if (pedido.metodo == "HEAD")
      curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    else if (pedido.metodo != "POST")
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, pedido.metodo.c_str());

    const CURLcode r = curl_easy_perform(h);
    if (r != CURLE_OK) {
      if (coleta.excedeu && progresso)
        return std::unexpected(FalhaHttp{"a resposta passou do tamanho esperado", false});
      if (coleta.excedeu) return std::unexpected(FalhaHttp{"a resposta do servidor é grande demais", false});
      std::string texto = curl_easy_strerror(r);
      if (erro[0] != '\0') texto += std::string(" (") + uma_linha(erro) + ")";
      return std::unexpected(FalhaHttp{uma_linha(std::move(texto)), r == CURLE_OPERATION_TIMEDOUT});
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    coleta.resposta.status = static_cast<int>(status);
    return std::move(coleta.resposta);
  }

  std::chrono::milliseconds limite_;
};

}  // namespace

std::shared_ptr<ClienteHttp> criar_cliente_http(std::chrono::milliseconds limite_geral) {
  return std::make_shared<ClienteCurl>(limite_geral);
}

}  // namespace vozelo::plataforma::linux_
