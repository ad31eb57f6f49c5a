/*
 * Performs HTTP requests with libcurl and returns either the whole reply, held in memory, or a
 * failure with a text for the user. A Transferencia takes one request through preparation,
 * transfer and conclusion; it runs alone for a plain send or a download, and beside others in a
 * multi handle for a joint send. During the transfer curl's callbacks fill a Coleta, which also
 * records whether the size bound was passed, and the conclusion looks at that before it interprets
 * curl's result code. An HTTP error status such as 404 is a reply here, not a failure.
 */
#include "plataforma/linux/http_curl.hpp"

#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/linux/porta_c.hpp"

namespace vozelo::plataforma::linux_ {
namespace {

// A reply larger than this is refused as a transport failure: nothing this program asks for comes near it.
constexpr std::size_t kMaiorResposta = 64u * 1024 * 1024;

// call_once makes clients created at the same time on several threads wait until the one global
// initialisation is done.
void iniciar_curl_uma_vez() {
  static std::once_flag uma_vez;
  std::call_once(uma_vez, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the callbacks gather for one transfer. total is the announced body length, 0 while unknown;
// excedeu tells a refusal for size from other aborted writes.
struct Coleta {
  RespostaHttp resposta;
  std::uint64_t maior = kMaiorResposta;
  const ClienteHttp::Progresso* progresso = nullptr;
  std::uint64_t total = 0;
  bool excedeu = false;
};

std::size_t guardar_corpo(char* dados, std::size_t tamanho, std::size_t n, void* usuario) {
  auto* c = static_cast<Coleta*>(usuario);
  const std::size_t total = tamanho * n;
  // Compares with the room left instead of adding, so a huge size cannot wrap. The stored body
  // never exceeds maior, so the subtraction cannot wrap either: with a bound of 100 and 90 stored,
  // 10 more bytes pass and 11 are refused.
  if (total > c->maior - c->resposta.corpo.size()) {
    c->excedeu = true;
    return 0;
  }
  c->resposta.corpo.append(dados, total);
  // The pointer is null outside downloads, and the function it points to may be empty. Progress is
  // told after the append, so the count includes this piece.
  if (c->progresso && *c->progresso) (*c->progresso)(c->resposta.corpo.size(), c->total);
  return total;
}

std::string aparado(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return std::string(s);
}

// curl calls this once per header line, the status line and the closing blank line included.
// Returning the full size lets the transfer go on, so lines without a colon are passed over and
// not treated as errors.
std::size_t guardar_cabecalho(char* dados, std::size_t tamanho, std::size_t n, void* usuario) {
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
  // Names are stored in lower case, since HTTP header names ignore case and the comparison below
  // is exact. The unsigned char keeps tolower within its valid range for bytes above 127.
  std::transform(nome.begin(), nome.end(), nome.begin(), [](unsigned char ch) { return std::tolower(ch); });
  c->resposta.cabecalhos.emplace_back(aparado(nome), aparado(linha.substr(dois_pontos + 1)));
  if (c->resposta.cabecalhos.back().first == "content-length") {
    const std::string& v = c->resposta.cabecalhos.back().second;
    std::uint64_t anunciado = 0;
    // Nineteen digits fit in 64 bits, so an accepted value cannot overflow. Longer text may wrap
    // in the loop, but ok is already false by then.
    bool ok = !v.empty() && v.size() <= 19;
    for (char ch : v)
      ok = ok && ch >= '0' && ch <= '9', anunciado = anunciado * 10 + static_cast<std::uint64_t>(ch - '0');
    // A malformed length leaves the total unknown and does not fail the transfer; the body
    // callback still enforces the bound.
    c->total = ok ? anunciado : 0;
    // A body announced beyond the bound is refused before any of it arrives.
    if (ok && anunciado > c->maior) {
      c->excedeu = true;
      return 0;
    }
  }
  return total;
}

// A callback that fails answers 0, which makes curl abandon the transfer with a write error.
std::size_t ao_receber_corpo(char* dados, std::size_t tamanho, std::size_t n, void* usuario) {
  // Appending can throw when memory runs out, and an exception must not travel through curl's C
  // frames.
  return linux::pela_porta("http", std::size_t{0}, [&] { return guardar_corpo(dados, tamanho, n, usuario); });
}

std::size_t ao_receber_cabecalho(char* dados, std::size_t tamanho, std::size_t n, void* usuario) {
  return linux::pela_porta("http", std::size_t{0}, [&] { return guardar_cabecalho(dados, tamanho, n, usuario); });
}

// The user's text for a transport failure, by curl's result code.
std::string descricao_da_falha(CURLcode codigo) {
  // Several codes share one text because the user needs the kind of failure; the exact code's
  // description goes to the log in concluir. Unlisted codes take the general text.
  switch (codigo) {
    case CURLE_COULDNT_CONNECT:
      return "o endereço não atende";
    case CURLE_OPERATION_TIMEDOUT:
      return "o servidor não respondeu a tempo";
    case CURLE_COULDNT_RESOLVE_HOST:
      return "endereço não encontrado";
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "proxy não encontrado";
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return "a conexão caiu";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return "certificado recusado";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
      return "a conexão segura falhou";
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
      return "resposta inválida do servidor";
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return "endereço inválido";
    case CURLE_OUT_OF_MEMORY:
      return "memória insuficiente";
    case CURLE_FAILED_INIT:
      return "não consegui preparar o pedido HTTP";
    case CURLE_INTERFACE_FAILED:
    case CURLE_NO_CONNECTION_AVAILABLE:
      return "sem rede disponível";
    default:
      return "falha na comunicação com o servidor";
  }
}

// One line, whatever curl put in its buffer.
std::string uma_linha(std::string s) {
  for (char& ch : s)
    if (ch == '\n' || ch == '\r') ch = ' ';
  return aparado(s);
}

// Where a request went, for the log: scheme, host and path, no query (a query may carry a user's e-mail).
std::string destino_sem_consulta(const std::string& url) {
  // With neither mark present the search gives npos and the whole text is kept; a path ending in
  // "/a?x=1#y" is cut to "/a".
  return url.substr(0, url.find_first_of("?#"));
}

// curl's own sockets are inheritable; ours are not, so that no child (the clipboard keeper, a restart's new
// image) holds a connection of this process.
curl_socket_t abrir_soquete(void*, curlsocktype, curl_sockaddr* endereco) {
  // The flag is set as the socket is created, so no child started by another thread in between can
  // inherit it. A failure gives -1, which curl reads as a bad socket.
  return ::socket(endereco->family, endereco->socktype | SOCK_CLOEXEC, endereco->protocol);
}

// h may be null when curl cannot create the handle; preparar checks it before any use.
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
    // On failure curl returns null and leaves the old list intact, so l is replaced only on
    // success and the destructor still frees what was there.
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

// One request on its own easy handle: prepared from a `PedidoHttp`, performed alone or inside a multi
// handle, then turned into the reply or the failure. Not movable: curl keeps pointers into it.
class Transferencia {
 public:
  Transferencia() = default;
  Transferencia(const Transferencia&) = delete;
  Transferencia& operator=(const Transferencia&) = delete;

  CURL* handle() const { return facil_.h; }

  // A download: the body's own bound (instead of the general one) and its progress, told as it arrives.
  // Called before `preparar`; `progresso` outlives the transfer.
  void como_download(std::uint64_t maior, const ClienteHttp::Progresso* progresso) {
    coleta_.maior = maior;
    coleta_.progresso = progresso;
  }

  // Nothing when the handle is ready to perform.
  std::optional<FalhaHttp> preparar(const PedidoHttp& pedido, std::chrono::milliseconds limite_geral) {
    // The false in these failures means that the cause was not a timeout; concluir sets it to true
    // for that one case.
    if (!facil_.h) return FalhaHttp{"não consegui preparar o pedido HTTP", false};
    metodo_ = pedido.metodo;
    destino_ = destino_sem_consulta(pedido.url);
    CURL* h = facil_.h;
    // curl keeps this pointer and writes to it during the transfer, so the buffer is a member and
    // not a local.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro_);
    curl_easy_setopt(h, CURLOPT_URL, pedido.url.c_str());
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &abrir_soquete);
    // Redirects are not followed: a 3xx status and its Location header reach the caller as an
    // ordinary reply.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Two separate checks: the certificate chain must verify, and the certificate must name the
    // host asked for.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Any other scheme in the URL fails as an unsupported protocol, which descricao_da_falha turns
    // into the invalid address text.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "");
    // The request's own limit replaces the general one when present. It covers the whole transfer,
    // connecting included, and curl takes 0 as no limit.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>((pedido.limite ? *pedido.limite : limite_geral).count()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &ao_receber_corpo);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &coleta_);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &ao_receber_cabecalho);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &coleta_);
    // With null, curl asks for no compression and decodes nothing, so the announced length and the
    // bytes counted by the body callback measure the same thing.
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, nullptr);

    bool ok = true;
    // Once an append fails, ok short-circuits the rest, and the request is given up below instead
    // of going out with headers missing.
    for (const auto& [nome, valor] : pedido.cabecalhos) ok = ok && cabecalhos_.juntar(nome + ": " + valor);
    // curl adds these on its own; the backend sees only the headers the caller chose.
    ok = ok && cabecalhos_.juntar("Accept:") && cabecalhos_.juntar("Expect:");
    if (!ok) return FalhaHttp{"não consegui preparar o pedido HTTP", false};
    // curl does not copy this list; it stays in the object until the transfer is over.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos_.l);

    // POST, PUT and PATCH count as having a body even when it is empty, so that curl sends an
    // explicit length of 0.
    const bool tem_corpo = !pedido.partes.empty() || !pedido.corpo.empty() || pedido.metodo == "POST" ||
                           pedido.metodo == "PUT" || pedido.metodo == "PATCH";
    if (!pedido.partes.empty()) {
      mime_.m = curl_mime_init(h);
      for (const auto& p : pedido.partes) {
        curl_mimepart* parte = curl_mime_addpart(mime_.m);
        curl_mime_name(parte, p.nome.c_str());
        // The part's bytes are copied into the MIME structure, unlike the plain body below.
        curl_mime_data(parte, p.dados.data(), p.dados.size());
        if (p.nome_arquivo) curl_mime_filename(parte, p.nome_arquivo->c_str());
        if (p.tipo) curl_mime_type(parte, p.tipo->c_str());
      }
      curl_easy_setopt(h, CURLOPT_MIMEPOST, mime_.m);
    } else if (tem_corpo) {
      // The explicit size lets the body hold zero bytes; without it curl would measure the body as
      // a C string.
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(pedido.corpo.size()));
      // curl keeps the pointer without copying, so the PedidoHttp has to outlive the transfer.
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, pedido.corpo.data());
    }
    // The body options above already select POST, so POST needs nothing more. Other methods
    // replace only the method word: a DELETE without a body goes out shaped like a GET, and a GET
    // with a body is sent under its own name. HEAD uses its own option because curl must not wait
    // for a body.
    if (pedido.metodo == "GET" && !tem_corpo)
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    else if (pedido.metodo == "HEAD")
      curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    else if (pedido.metodo != "POST")
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, pedido.metodo.c_str());
    return std::nullopt;
  }

  // Called once, after the transfer has ended, because it moves the reply out of the object.
  std::expected<RespostaHttp, FalhaHttp> concluir(CURLcode r, const DiarioDoHttp& diario) {
    if (r != CURLE_OK) {
      // Tested before the code is described: curl reports only a write error here, whose text
      // would hide the real cause. These two refusals are not written to the log.
      if (coleta_.excedeu && coleta_.progresso)
        return std::unexpected(FalhaHttp{"a resposta passou do tamanho esperado", false});
      if (coleta_.excedeu) return std::unexpected(FalhaHttp{"a resposta do servidor é grande demais", false});
      if (diario) {
        std::string detalhe = curl_easy_strerror(r);
        // The buffer often says more than the code's fixed text, but curl may leave it empty.
        if (erro_[0] != '\0') detalhe += std::string(" (") + uma_linha(erro_) + ")";
        diario("[http] " + metodo_ + " " + destino_ + " falhou: " + uma_linha(std::move(detalhe)));
      }
      return std::unexpected(FalhaHttp{descricao_da_falha(r), r == CURLE_OPERATION_TIMEDOUT});
    }
    long status = 0;
    curl_easy_getinfo(facil_.h, CURLINFO_RESPONSE_CODE, &status);
    coleta_.resposta.status = static_cast<int>(status);
    return std::move(coleta_.resposta);
  }

 private:
  Facil facil_;
  char erro_[CURL_ERROR_SIZE] = {};
  Coleta coleta_;
  Lista cabecalhos_;
  Mime mime_;
  std::string metodo_, destino_;
};

struct Multi {
  CURLM* m = curl_multi_init();
  ~Multi() {
    if (m) curl_multi_cleanup(m);
  }
};

// Each call builds its own curl handles, so calls share only the limit and the log function, which
// this class never changes after construction.
class ClienteCurl final : public ClienteHttp {
 public:
  ClienteCurl(std::chrono::milliseconds limite, DiarioDoHttp diario) : limite_(limite), diario_(std::move(diario)) {
    iniciar_curl_uma_vez();
  }

  std::expected<RespostaHttp, FalhaHttp> enviar(const PedidoHttp& pedido) override {
    Transferencia t;
    if (auto falha = t.preparar(pedido, limite_)) return std::unexpected(std::move(*falha));
    return t.concluir(curl_easy_perform(t.handle()), diario_);
  }

  std::expected<RespostaHttp, FalhaHttp> baixar(const PedidoHttp& pedido, std::uint64_t maior_corpo,
                                                const Progresso& progresso) override {
    Transferencia t;
    // The address of progresso stays valid because this call blocks until the transfer ends.
    t.como_download(maior_corpo, &progresso);
    if (auto falha = t.preparar(pedido, limite_)) return std::unexpected(std::move(*falha));
    return t.concluir(curl_easy_perform(t.handle()), diario_);
  }

  // Runs the requests concurrently on the calling thread and reports each with its index in
  // pedidos, in the order they finish. When ao_concluir returns false, the remaining transfers are
  // dropped without a report.
  void enviar_juntos(std::span<const PedidoHttp> pedidos, const AoConcluir& ao_concluir) override {
    // Every handle leaves the multi handle before either is cleaned up (`sair` on an early return).
    Multi multi;
    std::vector<std::unique_ptr<Transferencia>> transferencias;
    // True while request k is attached to the multi handle; each removal below clears it, so no
    // handle is removed twice.
    std::vector<bool> no_multi(pedidos.size(), false);
    const auto sair = [&] {
      for (std::size_t k = 0; k < transferencias.size(); ++k)
        if (no_multi[k]) curl_multi_remove_handle(multi.m, transferencias[k]->handle());
    };
    if (!multi.m) {
      for (std::size_t k = 0; k < pedidos.size(); ++k)
        if (!ao_concluir(k, std::unexpected(FalhaHttp{"não consegui preparar o pedido HTTP", false}))) return;
      return;
    }
    std::size_t em_curso = 0;
    for (std::size_t k = 0; k < pedidos.size(); ++k) {
      transferencias.push_back(std::make_unique<Transferencia>());
      Transferencia& t = *transferencias.back();
      std::optional<FalhaHttp> falha = t.preparar(pedidos[k], limite_);
      if (!falha) {
        // The index travels with the handle, because completions arrive in any order.
        curl_easy_setopt(t.handle(), CURLOPT_PRIVATE, reinterpret_cast<void*>(k));
        if (curl_multi_add_handle(multi.m, t.handle()) == CURLM_OK) {
          no_multi[k] = true;
          ++em_curso;
          continue;
        }
        falha = FalhaHttp{"não consegui preparar o pedido HTTP", false};
      }
      // A request that cannot start is reported at once and the others continue. Its entry stays
      // in transferencias to keep the indexes aligned with pedidos.
      if (!ao_concluir(k, std::unexpected(std::move(*falha)))) return sair();
    }
    // em_curso counts the transfers added but not yet reported: with three requests of which one
    // fails to prepare, it starts at 2.
    while (em_curso > 0) {
      int correndo = 0;
      if (curl_multi_perform(multi.m, &correndo) != CURLM_OK) break;
      int na_fila = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi.m, &na_fila)) {
        if (msg->msg != CURLMSG_DONE) continue;
        void* privado = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &privado);
        const auto k = reinterpret_cast<std::size_t>(privado);
        // Copied before the handle is removed, since the removal invalidates msg.
        const CURLcode r = msg->data.result;
        curl_multi_remove_handle(multi.m, msg->easy_handle);
        // Cleared before the callback runs, so that an early exit through sair skips this handle.
        no_multi[k] = false;
        --em_curso;
        if (!ao_concluir(k, transferencias[k]->concluir(r, diario_))) return sair();
      }
      // Sleeps until a socket has activity or a second passes, which keeps the loop from spinning.
      // It is skipped once the last transfer has been reported.
      if (em_curso > 0 && curl_multi_poll(multi.m, nullptr, 0, 1000, nullptr) != CURLM_OK) break;
    }
    // The multi handle itself failed: every request still running gets that failure.
    for (std::size_t k = 0; k < transferencias.size(); ++k) {
      // After a normal end no entry is still attached and this loop does nothing.
      if (!no_multi[k]) continue;
      curl_multi_remove_handle(multi.m, transferencias[k]->handle());
      no_multi[k] = false;
      if (!ao_concluir(k, std::unexpected(FalhaHttp{"falha interna do cliente HTTP", false}))) return sair();
    }
  }

  std::chrono::milliseconds limite_;
  DiarioDoHttp diario_;
};

}  // namespace

std::shared_ptr<ClienteHttp> criar_cliente_http(std::chrono::milliseconds limite_geral, DiarioDoHttp diario) {
  return std::make_shared<ClienteCurl>(limite_geral, std::move(diario));
}

}  // namespace vozelo::plataforma::linux_
