// The libcurl client against the stand-in over real loopback HTTP.
#include <gtest/gtest.h>

#include <httplib.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apoio/escuta_exclusiva.hpp"
#include "apoio/pasta_temporaria.hpp"
#include "apoio/porta_recusada.hpp"

#include "plataforma/linux/http_curl.hpp"
#include "substituto.hpp"

namespace vozelo::plataforma {
namespace {

using namespace std::chrono_literals;

// The client's log lines, as the program's log would get them.
class Diario {
 public:
  // The callback holds a pointer to this object, so the Diario must outlive the client it is
  // handed to; the tests declare it before the client. The lock lets the client log from another
  // thread while a test reads, and each view is copied into an owned string because its text may
  // be gone once the call returns.
  linux_::DiarioDoHttp registrador() {
    return [this](std::string_view l) {
      std::lock_guard t(m_);
      linhas_.emplace_back(l);
    };
  }
  // Hands out a copy taken under the lock, so a test can index it without holding the mutex.
  std::vector<std::string> linhas() const {
    std::lock_guard t(m_);
    return linhas_;
  }

 private:
  mutable std::mutex m_;
  std::vector<std::string> linhas_;
};

// A loopback listener that reads each request and closes its connection without a reply (the request read
// first, so the close is an orderly end rather than a reset).
class FechaSemResponder {
 public:
  // soquete_em_porta_livre fills porta_ with the chosen port. A port of 0 or a failed listen
  // leaves the thread unstarted, which the destructor allows for with joinable().
  FechaSemResponder() : fd_(vozelo::teste::soquete_em_porta_livre(porta_)) {
    if (porta_ == 0 || ::listen(fd_, 8) != 0) return;
    fio_ = std::thread([this] {
      // Serves one connection at a time and ends when accept returns a negative value, which is
      // what the destructor's shutdown brings about.
      for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0;) {
        std::string pedido;
        char buf[1024];
        // Reads up to the blank line that ends the headers, or until the peer closes or recv
        // fails. The search runs over the accumulated text, so a terminator split between two
        // reads is still found.
        for (ssize_t lidos; pedido.find("\r\n\r\n") == std::string::npos && (lidos = ::recv(c, buf, sizeof buf, 0)) > 0;)
          pedido.append(buf, static_cast<std::size_t>(lidos));
        ::close(c);
      }
    });
  }
  // The order matters: shutdown ends the accept, the join waits for the thread to leave its loop,
  // and the descriptor is closed last, so its number cannot be reused while the thread is still
  // using it.
  ~FechaSemResponder() {
    ::shutdown(fd_, SHUT_RDWR);  // wakes the accept
    if (fio_.joinable()) fio_.join();
    ::close(fd_);
  }
  std::string endereco() const { return "http://127.0.0.1:" + std::to_string(porta_); }

 private:
  // Must stay declared before fd_: members are initialised in this order, and the initialiser of
  // fd_ writes the port here. The other way round, the = 0 would erase it.
  int porta_ = 0;
  int fd_ = -1;
  std::thread fio_;
};

// What a user reads of a transport failure is ours and Portuguese; curl's English account (where it went,
// what the system said) reaches the log alone, without the query of the address.
TEST(ClienteCurl, FalhaDeTransporteTemTextoNossoEODetalheDoCurlSoNoDiario) {
  const vozelo::teste::PortaRecusada recusa;
  FechaSemResponder fecha;
  vozelo::teste::ServidorDeTeste s;
  vozelo::teste::RespostaProgramada cai;
  cai.derrubar = true;
  // The address carries an e-mail in its query so that the log check below has something private
  // to look for.
  s.programar("GET", "/cai?email=ze@exemplo.com", cai);
  s.programar("GET", "/parado", {200, "{}", 10s});  // cut short when the server stops
  struct Caso {
    std::string nome, url;
    std::chrono::milliseconds limite;
    std::string texto;
    bool tempo_esgotado;
    std::string no_diario;  // curl's words, in the log line
  };
  // Each row is one way for a transfer to fail: no listener, a close before any reply, a close in
  // mid-reply, and a 30 ms limit against a 10 s delay. Of these, the last alone counts as time
  // running out. The last column is matched as a substring and follows libcurl's own wording, so
  // it can change with the library.
  const std::vector<Caso> casos{
      {"recusada", recusa.endereco() + "/x", 2s, "o endereço não atende", false, "Couldn't connect"},
      {"fechada sem resposta", fecha.endereco() + "/x", 2s, "a conexão caiu", false, "Empty reply"},
      {"caiu no meio", s.endereco() + "/cai?email=ze@exemplo.com", 2s, "a conexão caiu", false, "transfer closed"},
      {"parada", s.endereco() + "/parado", 30ms, "o servidor não respondeu a tempo", true, "Timeout"},
  };
  for (const auto& c : casos) {
    // A fresh log and client for each row, so that the count of one line below belongs to this
    // request alone.
    Diario diario;
    auto cliente = linux_::criar_cliente_http(60s, diario.registrador());
    auto r = cliente->enviar({"GET", c.url, {}, "", {}, c.limite});
    ASSERT_FALSE(r) << c.nome;
    EXPECT_EQ(r.error().texto, c.texto) << c.nome;
    EXPECT_EQ(r.error().tempo_esgotado, c.tempo_esgotado) << c.nome;
    const auto linhas = diario.linhas();
    ASSERT_EQ(linhas.size(), 1u) << c.nome;
    const std::string inicio = "[http] GET " + c.url.substr(0, c.url.find('?')) + " falhou: ";
    EXPECT_TRUE(linhas[0].starts_with(inicio)) << linhas[0];
    EXPECT_NE(linhas[0].find(c.no_diario), std::string::npos) << linhas[0];
    EXPECT_EQ(linhas[0].find("ze@exemplo.com"), std::string::npos) << linhas[0];
    EXPECT_EQ(linhas[0].find('\n'), std::string::npos) << linhas[0];
  }

  // A reply, whatever its status, is no failure and leaves no line.
  Diario diario;
  s.programar("GET", "/nao", {404, "{}"});
  auto r = linux_::criar_cliente_http(60s, diario.registrador())->enviar({"GET", s.endereco() + "/nao", {}, "", {}, 2s});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
  EXPECT_TRUE(diario.linhas().empty());
}

TEST(ClienteCurl, EnviaMetodoCabecalhosNaOrdemECorpoSemAcrescentarAcceptNemExpect) {
  vozelo::teste::ServidorDeTeste s;
  // The script is matched with the query included, so a client that dropped "?x=1" would not get
  // this 201.
  s.programar("PUT", "/eco?x=1", {201, R"({"ok":1})"});
  auto c = linux_::criar_cliente_http();
  PedidoHttp p;
  p.metodo = "PUT";
  p.url = s.endereco() + "/eco?x=1";
  p.cabecalhos = {{"apikey", "k"}, {"content-type", "application/json"}};
  p.corpo = std::string(2'000'000, 'a');  // large enough that curl would otherwise ask for 100-continue
  auto r = c->enviar(p);
  ASSERT_TRUE(r) << r.error().texto;
  EXPECT_EQ(r->status, 201);
  EXPECT_EQ(r->corpo, R"({"ok":1})");
  // cabecalho returns a null pointer for an absent header, which is also how the checks below
  // prove that one was not sent.
  ASSERT_NE(r->cabecalho("content-type"), nullptr);
  const auto d = s.diario();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].metodo, "PUT");
  EXPECT_EQ(d[0].alvo, "/eco?x=1");
  EXPECT_EQ(d[0].corpo, p.corpo);
  EXPECT_EQ(*d[0].cabecalho("apikey"), "k");
  EXPECT_EQ(d[0].cabecalho("accept"), nullptr);
  EXPECT_EQ(d[0].cabecalho("expect"), nullptr);
  EXPECT_EQ(d[0].cabecalho("authorization"), nullptr);
}

TEST(ClienteCurl, GetSemCorpoEPostVazio) {
  vozelo::teste::ServidorDeTeste s;
  s.programar("GET", "/g", {200, "x"});
  s.programar("POST", "/p", {204, ""});
  auto c = linux_::criar_cliente_http();
  EXPECT_EQ(c->enviar({"GET", s.endereco() + "/g", {}, "", {}, {}})->corpo, "x");
  // A POST with nothing to send must still go out as a POST and finish, and a 204 without a body
  // counts as a reply.
  EXPECT_EQ(c->enviar({"POST", s.endereco() + "/p", {}, "", {}, {}})->status, 204);
  const auto d = s.diario();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].metodo, "GET");
  EXPECT_EQ(d[1].metodo, "POST");
  EXPECT_EQ(d[1].corpo, "");
}

TEST(ClienteCurl, MultipartLevaCadaParteComNomeArquivoETipo) {
  vozelo::teste::ServidorDeTeste s;
  s.programar("POST", "/up", {200, "{}"});
  auto c = linux_::criar_cliente_http();
  PedidoHttp p{"POST", s.endereco() + "/up", {{"x-idem", "abc"}}, "", {}, {}};
  p.partes.push_back({"meta", std::nullopt, "application/json", R"({"a":1})"});
  // The length is given because the content begins with a NUL: built from the literal alone, the
  // string would be empty. The 7 bytes are three control bytes and "fLaC".
  p.partes.push_back({"audio", "ditado.flac", "audio/flac", std::string("\0\1\2fLaC", 7)});
  ASSERT_TRUE(c->enviar(p));
  const auto d = s.diario();
  ASSERT_EQ(d.size(), 1u);
  // The boundary is generated for each request, so the check stops at its fixed prefix.
  EXPECT_TRUE(d[0].cabecalho("content-type")->starts_with("multipart/form-data; boundary="));
  EXPECT_NE(d[0].corpo.find("--parte audio ditado.flac audio/flac\n" + std::string("\0\1\2fLaC", 7)), std::string::npos);
  // The two spaces surround an empty file name: this part was sent with nullopt.
  EXPECT_NE(d[0].corpo.find("--parte meta  application/json\n{\"a\":1}"), std::string::npos);
}

TEST(ClienteCurl, NaoSegueRedirecionamento) {
  vozelo::teste::ServidorDeTeste s;
  vozelo::teste::RespostaProgramada r{302, ""};
  r.cabecalhos = {{"Location", s.endereco() + "/b"}};
  s.programar("GET", "/a", r);
  // Exists so that a client which followed the redirect would get a 200 and leave a second entry
  // in the diary, failing both checks.
  s.programar("GET", "/b", {200, "seguiu"});
  auto c = linux_::criar_cliente_http();
  auto resp = c->enviar({"GET", s.endereco() + "/a", {}, "", {}, {}});
  ASSERT_TRUE(resp);
  EXPECT_EQ(resp->status, 302);
  EXPECT_EQ(*resp->cabecalho("location"), s.endereco() + "/b");
  EXPECT_EQ(s.diario().size(), 1u);
}

// A server whose certificate the system's store does not know is refused: TLS is always verified.
TEST(ClienteCurl, CertificadoDesconhecidoERecusado) {
  vozelo::teste::PastaTemporaria pasta;
  const std::string chave = (pasta / "chave.pem").string(), cert = (pasta / "cert.pem").string();
  const std::string gerar = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -days 1 -keyout " +
                            chave + " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(gerar.c_str()), 0);
  httplib::SSLServer tls(cert.c_str(), chave.c_str());
  ASSERT_TRUE(tls.is_valid());
  tls.Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("segredo", "text/plain"); });
  // Set before the bind, because httplib applies the options when it creates the socket.
  tls.set_socket_options(vozelo::teste::opcoes_de_escuta_exclusiva);
  const int porta = tls.bind_to_any_port("127.0.0.1");
  // The port is already bound here, so its number is known before the thread starts. The wait that
  // follows also matters for the end: httplib's stop does nothing on a server that is not running
  // yet, and the join would then hang.
  std::thread fio([&] { tls.listen_after_bind(); });
  while (!tls.is_running()) std::this_thread::yield();
  Diario diario;
  auto c = linux_::criar_cliente_http(60s, diario.registrador());
  auto r = c->enviar({"GET", "https://127.0.0.1:" + std::to_string(porta) + "/x", {}, "", {}, 5s});
  // Stopped and joined before the first ASSERT: a failed one returns from the test, and destroying
  // a thread that is still joinable ends the whole program.
  tls.stop();
  fio.join();
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().tempo_esgotado);
  EXPECT_EQ(r.error().texto, "certificado recusado");
  const auto linhas = diario.linhas();
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_NE(linhas[0].find("certificate"), std::string::npos) << linhas[0];
}

TEST(ClienteCurl, LimiteDoPedidoEsgotadoDizQueFoiOTempo) {
  vozelo::teste::ServidorDeTeste s;
  s.programar("GET", "/lento", {200, "{}", 2s});
  auto c = linux_::criar_cliente_http();
  auto r = c->enviar({"GET", s.endereco() + "/lento", {}, "", {}, 100ms});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().tempo_esgotado);
  EXPECT_EQ(r.error().texto.find('\n'), std::string::npos);
  EXPECT_FALSE(r.error().texto.empty());
}

TEST(ClienteCurl, LimiteGeralValeQuandoOPedidoNaoTemOSeu) {
  vozelo::teste::ServidorDeTeste s;
  s.programar("GET", "/lento", {200, "{}", 2s});
  auto c = linux_::criar_cliente_http(100ms);
  // The empty last field leaves the request without a limit, so the client's 100 ms has to cut off
  // the 2 s reply.
  auto r = c->enviar({"GET", s.endereco() + "/lento", {}, "", {}, {}});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().tempo_esgotado);
}

TEST(ClienteCurl, SemServidorEConexaoDerrubadaSaoFalhasDeTransporteNumaLinha) {
  const vozelo::teste::PortaRecusada ninguem;
  auto c = linux_::criar_cliente_http();
  auto r = c->enviar({"GET", ninguem.endereco() + "/x", {}, "", {}, 2s});
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().tempo_esgotado);
  EXPECT_EQ(r.error().texto.find('\n'), std::string::npos);

  vozelo::teste::ServidorDeTeste s;
  vozelo::teste::RespostaProgramada cai;
  cai.derrubar = true;
  s.programar("GET", "/cai", cai);
  // Sent through the client whose previous request failed, so this also shows that a failure does
  // not stop it from being used again.
  auto r2 = c->enviar({"GET", s.endereco() + "/cai", {}, "", {}, 2s});
  ASSERT_FALSE(r2);
  EXPECT_FALSE(r2.error().tempo_esgotado);
}

TEST(ClienteCurl, SoFalaHttpEHttps) {
  auto c = linux_::criar_cliente_http();
  auto r = c->enviar({"GET", "file:///etc/passwd", {}, "", {}, 1s});
  ASSERT_FALSE(r);
}

TEST(ClienteCurl, UmClienteServeVariosFiosAoMesmoTempo) {
  vozelo::teste::ServidorDeTeste s;
  s.programar("GET", "/x", {200, "ok", 50ms});
  auto c = linux_::criar_cliente_http();
  std::vector<std::thread> fios;
  // The threads just count here and the check waits for the joins. Even served one by one, eight
  // replies of 50 ms take about 400 ms, well inside the 5 s limit.
  std::atomic<int> certos{0};
  for (int i = 0; i < 8; ++i)
    fios.emplace_back([&] {
      auto r = c->enviar({"GET", s.endereco() + "/x", {}, "", {}, 5s});
      if (r && r->corpo == "ok") ++certos;
    });
  for (auto& f : fios) f.join();
  EXPECT_EQ(certos.load(), 8);
}

}  // namespace
}  // namespace vozelo::plataforma
