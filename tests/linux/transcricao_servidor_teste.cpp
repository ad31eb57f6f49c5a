// The transcription upload against a real HTTP server on 127.0.0.1 that plays the server function: it
// checks the multipart parts as they arrive and answers with scripted replies.
#include <gtest/gtest.h>

#include <httplib.h>

#include <deque>
#include <mutex>
#include <thread>

#include "apoio/cliente_httplib.hpp"
#include "apoio/escuta_exclusiva.hpp"
#include "audio/transcricao.hpp"

namespace vozelo::audio {
using nuvem::Cota;
namespace {

// Sends transcrever_audio through a real HTTP client to a small server and checks both ends of the
// exchange. A test queues replies with roteirizar, makes the calls, then reads what arrived
// through recebidos(). The server's threads and the test share the queue and the record under one
// mutex. Replies have to be queued before the call that needs them, as an empty queue answers 500.
struct Recebido {
  std::string apikey, autorizacao, idem;
  // Empty when the header did not come, which a plain string could not tell from a header with no
  // value.
  std::optional<std::string> retry;
  httplib::MultipartFormData audio, meta;
  // Counts the parts under whatever name, so an extra one shows even though just "audio" and
  // "meta" are copied.
  std::size_t partes = 0;
};

class Funcao {
 public:
  Funcao() {
    servidor_.Post("/functions/v1/transcrever", [this](const httplib::Request& req, httplib::Response& res) {
      Recebido r;
      r.apikey = req.get_header_value("apikey");
      r.autorizacao = req.get_header_value("Authorization");
      r.idem = req.get_header_value("x-idem");
      if (req.has_header("x-retry")) r.retry = req.get_header_value("x-retry");
      r.partes = req.files.size();
      if (req.has_file("audio")) r.audio = req.get_file_value("audio");
      if (req.has_file("meta")) r.meta = req.get_file_value("meta");
      // Taken after the request has been copied into a local, so the lock covers the shared record
      // and queue alone.
      std::lock_guard t(trava_);
      recebidos_.push_back(r);
      // The pair is a copy, so status and corpo stay valid after pop_front() removes the entry.
      const auto [status, corpo] = roteiro_.empty() ? std::pair{500, std::string()} : roteiro_.front();
      if (!roteiro_.empty()) roteiro_.pop_front();
      res.status = status;
      res.set_content(corpo, "application/json");
    });
    servidor_.set_socket_options(vozelo::teste::opcoes_de_escuta_exclusiva);
    porta_ = servidor_.bind_to_any_port("127.0.0.1");
    linha_ = std::thread([this] { servidor_.listen_after_bind(); });
    // A stop before the loop runs would be missed and the join would never return.
    while (!servidor_.is_running()) std::this_thread::yield();
  }
  ~Funcao() {
    // Ends the loop in listen_after_bind(); without it the join would wait for ever.
    servidor_.stop();
    linha_.join();
  }
  void roteirizar(int status, std::string corpo) {
    std::lock_guard t(trava_);
    roteiro_.emplace_back(status, std::move(corpo));
  }
  std::vector<Recebido> recebidos() {
    std::lock_guard t(trava_);
    return recebidos_;
  }
  DestinoDaTranscricao destino() const { return {"http://127.0.0.1:" + std::to_string(porta_), "chave-pub"}; }

 private:
  httplib::Server servidor_;
  int porta_ = 0;
  std::thread linha_;
  std::mutex trava_;
  std::deque<std::pair<int, std::string>> roteiro_;
  std::vector<Recebido> recebidos_;
};

TEST(TranscricaoNoServidor, PartesExatasERepeticaoComAMesmaChave) {
  Funcao funcao;
  // Replies leave in the order they were queued: the first call meets the 503, the repeat gets the
  // 200.
  funcao.roteirizar(503, R"({"erro":"caiu"})");
  funcao.roteirizar(200, R"({"texto":"olá mundo","cru":"ola mundo","palavras":2,"cota":null})");
  teste::ClienteHttplib cliente;
  // Sixty zero bytes after the tag make a 64-byte body that would come out short if it were
  // handled as a C string on the way.
  const std::string wav = std::string("RIFF") + std::string(60, '\0');
  // The two requests differ in the repeat flag alone, so a difference between the uploads can come
  // from nothing else.
  const auto pedido = [&](bool repeticao) {
    return PedidoDeTranscricao{{wav, "vozelo.wav", "audio/wav"},
                               {"WhatsApp, PDF", "", false, true, 3.0f, "whisper", ""},
                               "18f3a-2a",
                               repeticao};
  };

  const auto primeira = transcrever_audio(cliente, funcao.destino(), "tok-1", pedido(false));
  ASSERT_FALSE(primeira);
  // The user gets a fixed sentence for the 503; the "caiu" in the body is not shown.
  EXPECT_EQ(texto_do_erro(primeira.error(), 0), "a transcrição falhou do lado do servidor, tenta de novo");
  const auto segunda = transcrever_audio(cliente, funcao.destino(), "tok-1", pedido(true));
  ASSERT_TRUE(segunda);
  EXPECT_EQ(segunda->texto, "olá mundo");
  EXPECT_EQ(segunda->palavras, 2);
  EXPECT_FALSE(segunda->cota);

  const auto r = funcao.recebidos();
  ASSERT_EQ(r.size(), 2u);
  for (const auto& um : r) {
    EXPECT_EQ(um.apikey, "chave-pub");
    EXPECT_EQ(um.autorizacao, "Bearer tok-1");
    EXPECT_EQ(um.idem, "18f3a-2a");
    EXPECT_EQ(um.partes, 2u);
    EXPECT_EQ(um.audio.filename, "vozelo.wav");
    EXPECT_EQ(um.audio.content_type, "audio/wav");
    EXPECT_EQ(um.audio.content, wav);
    // The meta part travels as a plain form field, with neither a file name nor a content type.
    EXPECT_EQ(um.meta.filename, "");
    EXPECT_EQ(um.meta.content_type, "");
    // Compared as text, so key order counts (alphabetical here) and the whole number 3.0f must
    // keep its decimal as 3.0.
    EXPECT_EQ(um.meta.content,
              R"({"instrucao":"","limpar":false,"modelo_limpeza":"","modelo_stt":"whisper","segundos":3.0,"teste":true,"vocabulario":"WhatsApp, PDF"})");
  }
  // The first attempt leaves the header out altogether instead of sending a "0".
  EXPECT_FALSE(r[0].retry);
  EXPECT_EQ(r[1].retry, "1");
  // The parts went out in their order, "audio" first.
  const auto enviados = cliente.enviados();
  // Checked on the client, because the server side looks parts up by name and not by position.
  EXPECT_EQ(enviados[0].partes[0].nome, "audio");
  EXPECT_EQ(enviados[0].partes[1].nome, "meta");
}

TEST(TranscricaoNoServidor, FlacESegundosFracionarios) {
  Funcao funcao;
  funcao.roteirizar(429, R"({"erro":"cota_estourada","cota":{"usadas":10,"proximo_bloqueado":true}})");
  teste::ClienteHttplib cliente;
  // The length 6 is given because the literal holds a zero byte: four letters, then \0 and \1.
  // Without it the string would end after "fLaC".
  const auto r = transcrever_audio(cliente, funcao.destino(), "t",
                                   {{std::string("fLaC\0\1", 6), "vozelo.flac", "audio/flac"},
                                    {"", "instrução", true, false, 1.1f, "m", "l"},
                                    "1-0",
                                    false});
  ASSERT_FALSE(r);
  // The error's type is what matters here: 429 with this body must become the quota case and not a
  // general server failure.
  EXPECT_TRUE(std::holds_alternative<erro_de_transcricao::CotaEstourada>(r.error()));
  const auto um = funcao.recebidos().at(0);
  EXPECT_EQ(um.audio.filename, "vozelo.flac");
  EXPECT_EQ(um.audio.content_type, "audio/flac");
  EXPECT_EQ(um.audio.content, std::string("fLaC\0\1", 6));
  // 1.1 has no exact float; the nearest one widened to double is 1.100000023841858, and that is
  // what goes out. The accented letters are sent as they are, not as escapes.
  EXPECT_EQ(um.meta.content,
            R"({"instrucao":"instrução","limpar":true,"modelo_limpeza":"l","modelo_stt":"m","segundos":1.100000023841858,"teste":false,"vocabulario":""})");
}

TEST(TranscricaoNoServidor, ServidorAusenteEhSemConexao) {
  DestinoDaTranscricao destino;
  {
    // Borrows a port and gives it back at the end of the block, leaving an address where nobody
    // answers.
    Funcao funcao;
    destino = funcao.destino();
  }
  teste::ClienteHttplib cliente;
  const auto r = transcrever_audio(cliente, destino, "t", {{"x", "vozelo.wav", "audio/wav"}, {}, "1-0", false});
  ASSERT_FALSE(r);
  EXPECT_TRUE(texto_do_erro(r.error(), 0).starts_with("sem conexão (")) << texto_do_erro(r.error(), 0);
}

}  // namespace
}  // namespace vozelo::audio
