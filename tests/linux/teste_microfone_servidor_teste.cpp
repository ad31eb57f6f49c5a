// The microphone test end to end, but for the microphone: speech with pauses from the scripted capture
// double, snippets encoded and uploaded over real HTTP to a server on 127.0.0.1 that plays the
// transcription function and answers with scripted transcripts.
#include <gtest/gtest.h>

#include <httplib.h>

#include <deque>
#include <mutex>
#include <thread>

#include "apoio/cliente_httplib.hpp"
#include "apoio/escuta_exclusiva.hpp"
#include "apoio/mundo_do_microfone.hpp"
#include "audio/comandos.hpp"
#include "audio/trecho_de_teste.hpp"
#include "base/chave_unica.hpp"
#include "base/tarefas.hpp"
#include "plataforma/linux/flac.hpp"

namespace vozelo::audio {
namespace {

// Plays the transcription function on a loopback port and runs the microphone test against it,
// from scripted audio to emitted texts. A Mundo feeds blocks of 'A' and 'S' to the capture, and a
// cut snippet goes through transcrever_trecho_de_teste, either inside the ao_cortar callback or as
// a task. The reply comes back as a vozelo:teste_texto event in the Mundo, while the server keeps
// the upload for the test to inspect. The server's threads and the test share the script and the
// uploads under one mutex. The server has to exist before the services are built, because they
// take its address.
struct Envio {
  std::string idem;
  httplib::MultipartFormData audio;
  base::json::Valor meta;
};

class FuncaoDeTranscricao {
 public:
  explicit FuncaoDeTranscricao(std::deque<std::string> textos) : textos_(std::move(textos)) {
    servidor_.Post("/functions/v1/transcrever", [this](const httplib::Request& req, httplib::Response& res) {
      // Held from the recording to the pop, so that the upload stored at position n is the one
      // answered with text n even if two requests arrive together.
      std::lock_guard t(trava_);
      // A meta part that does not parse is kept as a default Valor, so the upload still counts in
      // envios().
      Envio e{req.get_header_value("x-idem"), req.get_file_value("audio"),
              base::json::ler(req.get_file_value("meta").content).value_or(base::json::Valor())};
      envios_.push_back(e);
      base::json::Valor corpo{base::json::Objeto{}};
      // Once the script has run out the answer is an empty text, not an error.
      corpo.por("texto", textos_.empty() ? std::string() : textos_.front());
      if (!textos_.empty()) textos_.pop_front();
      res.set_content(base::json::compacto(corpo), "application/json");
    });
    servidor_.set_socket_options(vozelo::teste::opcoes_de_escuta_exclusiva);
    porta_ = servidor_.bind_to_any_port("127.0.0.1");
    // The port is bound before this thread starts, so destino() has its number. The wait that
    // follows keeps the constructor from returning until the loop runs, since a stop() made
    // earlier could be missed.
    linha_ = std::thread([this] { servidor_.listen_after_bind(); });
    while (!servidor_.is_running()) std::this_thread::yield();
  }
  ~FuncaoDeTranscricao() {
    // listen_after_bind() blocks its thread until the server is stopped, so joining first would
    // hang.
    servidor_.stop();
    linha_.join();
  }
  // Hands out a copy made under the lock, so a test can walk it without holding up the handler.
  std::vector<Envio> envios() {
    std::lock_guard t(trava_);
    return envios_;
  }
  // Holds the address by value, so it stays usable as text after the server is gone.
  audio::DestinoDaTranscricao destino() const { return {"http://127.0.0.1:" + std::to_string(porta_), "pub"}; }

 private:
  httplib::Server servidor_;
  int porta_ = 0;
  std::thread linha_;
  std::mutex trava_;
  std::deque<std::string> textos_;
  std::vector<Envio> envios_;
};

TEST(TesteDoMicrofoneNoServidor, FalaComPausasTrazOsTextosRoteirizados) {
  using teste::repetir;
  // One script entry for each 'A' run closed by an 'S' run: three uploads. The first text has
  // quotes and a space before the comma, the second is blank, the third has a dash where a comma
  // is expected.
  FuncaoDeTranscricao funcao({"\"Olá , mundo\"", "   ", "segunda \u2014 frase"});
  teste::Mundo mundo(repetir('A', 10) + repetir('S', 8) + repetir('A', 10) + repetir('S', 8) + repetir('A', 10) +
                     repetir('S', 8));
  ServicosDoTrecho servicos{[] { return std::optional<std::string>("tok"); },
                            [] { return std::pair<std::string, std::string>("WhatsApp, PDF", "whisper-x"); },
                            std::make_shared<teste::ClienteHttplib>(),
                            funcao.destino(),
                            std::make_shared<plataforma::linux::CodificadorFlacLinux>(),
                            [] { return std::int64_t{0}; },
                            mundo.emissor()};
  // Set before the microphone is turned on, so no snippet is cut without it. It holds servicos by
  // reference, which works because teste is declared later and so destroyed first.
  mundo.ao_cortar = [&](const Gravacao& g) { transcrever_trecho_de_teste(g, servicos); };
  TesteDoMicrofone teste(mundo.dependencias());

  ASSERT_EQ(mic_teste(teste, true), base::json::Valor());
  mundo.esperar_fim_do_roteiro(teste);
  const auto textos = mundo.eventos("vozelo:teste_texto");
  ASSERT_EQ(textos.size(), 2u);  // the blank transcript sends nothing
  EXPECT_EQ(textos[0].dados, base::json::Valor("Olá, mundo"));
  EXPECT_EQ(textos[1].dados, base::json::Valor("segunda, frase"));

  const auto envios = funcao.envios();
  ASSERT_EQ(envios.size(), 3u);
  for (const auto& e : envios) {
    EXPECT_TRUE(base::tem_forma_de_chave(e.idem)) << e.idem;
    // The services carry a FLAC encoder, yet these snippets are expected as WAV; name, type and
    // leading bytes have to agree.
    EXPECT_EQ(e.audio.filename, "vozelo.wav");
    EXPECT_EQ(e.audio.content_type, "audio/wav");
    EXPECT_EQ(e.audio.content.substr(0, 4), "RIFF");
    EXPECT_EQ(*e.meta.membro("teste"), base::json::Valor(true));
    // The microphone test asks for no cleaning, so the instruction and the cleaning model go out
    // empty.
    EXPECT_EQ(*e.meta.membro("limpar"), base::json::Valor(false));
    EXPECT_EQ(*e.meta.membro("instrucao"), base::json::Valor(""));
    EXPECT_EQ(*e.meta.membro("modelo_limpeza"), base::json::Valor(""));
    EXPECT_EQ(*e.meta.membro("modelo_stt"), base::json::Valor("whisper-x"));
    EXPECT_EQ(*e.meta.membro("vocabulario"), base::json::Valor("WhatsApp, PDF"));
    EXPECT_GT(*e.meta.membro("segundos")->real(), 0.3);
  }
  EXPECT_NE(envios[0].idem, envios[1].idem);

  // Off: the thread ends without another poll, and the microphone is closed.
  const auto antes = mundo.relogio.mono_ms();
  ASSERT_EQ(mic_teste(teste, false), base::json::Valor());
  // Waits for the thread before the clock is read again; a poll still under way could move it
  // after the comparison.
  teste.aguardar_fim();
  EXPECT_EQ(mundo.relogio.mono_ms(), antes);
  EXPECT_FALSE(mundo.captador->aberto());
}

TEST(TesteDoMicrofoneNoServidor, TrechosComoTarefasDoRuntime) {
  using teste::repetir;
  FuncaoDeTranscricao funcao({"primeiro", "segundo"});
  teste::Mundo mundo(repetir('A', 10) + repetir('S', 8) + repetir('A', 10) + repetir('S', 8));
  // Shared ownership lets a task keep the services alive on its own, whenever it runs.
  auto servicos = std::make_shared<const ServicosDoTrecho>(ServicosDoTrecho{
      [] { return std::optional<std::string>("tok"); },
      [] { return std::pair<std::string, std::string>("", "m"); }, std::make_shared<teste::ClienteHttplib>(),
      funcao.destino(), std::make_shared<plataforma::linux::CodificadorFlacLinux>(),
      [] { return std::int64_t{0}; }, mundo.emissor()});
  // Declared after the server and the Mundo and before teste, so it is destroyed after the
  // microphone test and before what its tasks use.
  base::Tarefas tarefas(2, 1);
  auto dependencias = mundo.dependencias();
  dependencias.ao_cortar = ao_cortar_em_tarefa(tarefas, servicos);
  TesteDoMicrofone teste(std::move(dependencias));
  ASSERT_TRUE(teste.ligar());
  // The end of the script would not be enough here, since an upload may still be running in a task
  // when the audio is over.
  mundo.esperar_eventos("vozelo:teste_texto", 2);  // texts may come in any order
  std::vector<base::json::Valor> textos;
  for (const auto& e : mundo.eventos("vozelo:teste_texto")) textos.push_back(e.dados);
  std::sort(textos.begin(), textos.end(), [](const auto& a, const auto& b) { return *a.texto() < *b.texto(); });
  EXPECT_EQ(textos, (std::vector<base::json::Valor>{base::json::Valor("primeiro"), base::json::Valor("segundo")}));
}

TEST(TesteDoMicrofoneNoServidor, SemTokenNadaSobe) {
  using teste::repetir;
  FuncaoDeTranscricao funcao({"nada"});
  teste::Mundo mundo(repetir('A', 10) + repetir('S', 8));
  ServicosDoTrecho servicos{[] { return std::optional<std::string>(); },
                            [] { return std::pair<std::string, std::string>("", ""); },
                            std::make_shared<teste::ClienteHttplib>(),
                            funcao.destino(),
                            std::make_shared<plataforma::linux::CodificadorFlacLinux>(),
                            [] { return std::int64_t{0}; },
                            mundo.emissor()};
  mundo.ao_cortar = [&](const Gravacao& g) { transcrever_trecho_de_teste(g, servicos); };
  TesteDoMicrofone teste(mundo.dependencias());
  ASSERT_TRUE(teste.ligar());
  mundo.esperar_fim_do_roteiro(teste);
  // Proves that speech was cut, so the missing uploads come from the empty token and not from
  // silence.
  EXPECT_EQ(mundo.trechos().size(), 1u);
  EXPECT_TRUE(funcao.envios().empty());
  EXPECT_TRUE(mundo.eventos("vozelo:teste_texto").empty());
}

TEST(TesteDoMicrofoneNoServidor, EnvioQueFalhaViraUmaLinha) {
  using teste::repetir;
  audio::DestinoDaTranscricao ausente;
  {
    // Lives just long enough to be given a port; when the block ends nothing listens there and the
    // connection fails.
    FuncaoDeTranscricao funcao({});
    ausente = funcao.destino();
  }
  teste::Mundo mundo(repetir('A', 10) + repetir('S', 8));
  ServicosDoTrecho servicos{[] { return std::optional<std::string>("tok"); },
                            [] { return std::pair<std::string, std::string>("", ""); },
                            std::make_shared<teste::ClienteHttplib>(),
                            ausente,
                            std::make_shared<plataforma::linux::CodificadorFlacLinux>(),
                            [] { return std::int64_t{0}; },
                            mundo.emissor()};
  mundo.ao_cortar = [&](const Gravacao& g) { transcrever_trecho_de_teste(g, servicos); };
  TesteDoMicrofone teste(mundo.dependencias());
  // Starts before the microphone is on, so a line written by the first snippet is not missed.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(teste.ligar());
  mundo.esperar_fim_do_roteiro(teste);
  const auto saida = testing::internal::GetCapturedStderr();
  // Compares the beginning alone, because the text inside the parentheses is the connection's own
  // detail.
  EXPECT_TRUE(saida.starts_with("[mic_teste] trecho nao transcrito: sem conexão (")) << saida;
  EXPECT_TRUE(mundo.ativo.load());  // the test goes on
}

}  // namespace
}  // namespace vozelo::audio
