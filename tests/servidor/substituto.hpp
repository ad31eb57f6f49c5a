// The stand-in backend: a real HTTP server on 127.0.0.1 that answers the authentication, table, procedure
// and function calls of the program the way the hosted backend does, so tests (and the standalone
// `vozelo-servidor-de-teste`) exercise the real client over a real socket.
//
// - Authentication of the GoTrue kind under /auth/v1: sign-up with an e-mailed confirmation code, password
//   grant, e-mailed sign-in codes, recovery codes, password change, and refresh-token rotation in which a
//   refresh token works once (a reused one is refused).
// - Tables and procedures under /rest/v1 and functions under /functions/v1, each checking `apikey` and the
//   Bearer token. The synchronisation procedures keep each user's copies: `salvar_ajuste` stores one per kind
//   under a stamp in Unix seconds that strictly increases from upload to upload (two in one second differ),
//   `meus_ajustes` lists them, `meus_insights` answers the user's figures ("{}" unless set).
// - A journal of every request (method, target, headers, body bytes) for assertions.
// - Scripted replies per method and target (status, body, delay, dropped connection, a gate the test
//   opens), used before the built-in behaviour, once or a given number of times, or for good.
// - The administrator procedures under /rest/v1/rpc/ (the dashboard's twelve): rows from the dashboard
//   sample (tests/dados/painel_admin.json, or `definir_painel`) for an administrator account, 403 for any
//   other, 400 for a body that is not the compact object of the procedure's parameters in byte order. The
//   quota of an administrator account carries "admin": true.
//
// Thread contract: the server answers on its own threads; every public member may be called from any
// thread while it runs. The destructor stops the server and wakes any scripted delay in progress.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vozelo::teste {

struct PedidoRecebido {
  std::string metodo;
  std::string alvo;     // path with its query, as sent
  std::string caminho;  // path alone
  std::vector<std::pair<std::string, std::string>> cabecalhos;  // names in lower case
  std::string corpo;
  int status = 0;  // what the server answered (0: the connection was dropped)

  const std::string* cabecalho(std::string_view nome_minusculo) const;
};

// Status 0: after the delay, the built-in behaviour answers (a slow but otherwise normal server).
struct RespostaProgramada {
  int status = 200;
  std::string corpo;
  std::chrono::milliseconds atraso{0};  // waited before answering (cut short when the server stops)
  bool derrubar = false;                // the connection is dropped in the middle of the reply
  std::string tipo = "application/json";
  std::vector<std::pair<std::string, std::string>> cabecalhos = {};  // extra reply headers (a Location, say)
  // With status 0 and a delay: the built-in status and headers go at once and the body after the delay,
  // trickled as blanks meanwhile, so a client that goes away is noticed at once (`abandonados`).
  bool aos_poucos = false;
  // A gate's name: the request, once it has arrived (counted), waits until the test opens that gate
  // (`abrir_comporta`) or the server stops, and only then gets this reply. Empty: no gate.
  std::string comporta = {};
};

// One upload to the transcription function, as the stand-in read it.
struct TranscricaoRecebida {
  std::string idem;                  // the x-idem header
  std::optional<std::string> retry;  // the x-retry header, when sent
  std::string nome_arquivo, tipo;    // of the "audio" part
  std::string audio;
  std::string meta;  // the "meta" part's text
};

class ServidorDeTeste {
 public:
  static constexpr std::string_view kChave = "chave-publica-de-teste-0123456789abcdefghijklmn";
  static constexpr std::string_view kEmailAdmin = "admin@vozelo.teste";  // an administrator from the start

  // Port 0: any free port. The publishable key the server accepts is `chave`.
  explicit ServidorDeTeste(int porta = 0, std::string chave = std::string(kChave));
  ~ServidorDeTeste();
  ServidorDeTeste(const ServidorDeTeste&) = delete;
  ServidorDeTeste& operator=(const ServidorDeTeste&) = delete;

  bool rodando() const;
  int porta() const;
  std::string endereco() const;  // "http://127.0.0.1:PORT", no trailing slash
  const std::string& chave() const;

  // Journal.
  std::vector<PedidoRecebido> diario() const;
  std::vector<PedidoRecebido> pedidos_a(std::string_view metodo, std::string_view alvo) const;
  void limpar_diario();
  // Paths of the requests whose client went away before an `aos_poucos` reply was complete.
  std::vector<std::string> abandonados() const;
  // Called for every request after it is answered (the standalone program prints it).
  void ao_registrar(std::function<void(const PedidoRecebido&)> f);

  // Scripted replies for exactly this method and target (path with query). `vezes` 0: for good; otherwise
  // that many times, after which the built-in behaviour comes back. Later scripts for the same target queue
  // after earlier ones.
  void programar(std::string metodo, std::string alvo, RespostaProgramada r, int vezes = 0);
  void desprogramar();
  // Gates of scripted replies: how many requests have reached one so far; opening one (for good).
  std::size_t chegadas_na_comporta(std::string_view nome) const;
  void abrir_comporta(std::string_view nome);

  // Accounts.
  std::string criar_usuario(std::string email, std::string senha, bool confirmado = true, std::string nome = "");
  std::optional<std::string> ultimo_codigo(std::string_view email) const;  // sign-up, sign-in or recovery
  std::optional<std::string> senha_de(std::string_view email) const;
  void confirmar_automaticamente(bool sim);  // sign-up answers with a session at once
  void definir_expires_in(std::uint64_t segundos);
  // A session issued as the password grant would issue it: {access_token, refresh_token}.
  std::pair<std::string, std::string> emitir_sessao(std::string_view email);

  // Data behind the tables and functions.
  void definir_cota(std::string json_da_cota);  // the `cota` of GET /functions/v1/transcrever ("null" too)
  void definir_perfis(std::string json_da_lista);  // the reply of GET /rest/v1/perfis (else the user's row)
  void definir_novidades(std::string json);        // the body of GET /atualiza/novidades.json
  void tornar_admin(std::string email);
  // The dashboard behind the administrator procedures, in the reply's own shape (`resumo` and
  // `feedback_resumo` one row each, the other keys lists); a key that is not a list or an object is sent
  // as it is, so tests can hand out malformed rows.
  void definir_painel(std::string json);

  // The account's copies of the synchronised kinds: `dados` as JSON text, stamped `em`.
  struct Ajuste {
    std::string dados;  // compact JSON
    std::int64_t em = 0;
  };
  void definir_ajuste(std::string_view email, std::string tipo, std::string json_dos_dados, std::int64_t em);
  std::optional<Ajuste> ajuste(std::string_view email, std::string_view tipo) const;
  void definir_insights(std::string_view email, std::string json);

  // The transcription function (POST /functions/v1/transcrever): each upload takes the next scripted
  // transcript ("texto de teste" once none is left) and gets it back with the quota of `definir_cota`. An
  // upload whose form is not exactly an "audio" part (file "vozelo.wav" of type "audio/wav" or "vozelo.flac"
  // of type "audio/flac") and a "meta" part (no file name or type; compact JSON of the seven keys in byte
  // order) is refused with 400 and the reason in `erro`. Other status classes: `programar`.
  void definir_transcricoes(std::vector<std::string> textos);
  // The demonstration mode, for someone trying the program against this stand-in (scripts/rodar): an upload
  // with no scripted transcript left is answered "ditado de demonstração: N segundos de áudio" (N from the
  // audio's own header, one decimal) instead of "texto de teste", so they see where the text came from; each
  // account has its own week of words, from 0 at its first request and renewing on the next Monday at 00:00
  // (UTC-3), counted by its dictations (`definir_cota` no longer applies); an account's `criado_em` is the
  // moment it was first seen; the release-notes feed holds a note for this build's version (until
  // `definir_novidades`); and a rewrite is the text lightly tidied under a line saying so
  // (tests/servidor/demonstracao.hpp). Off, the fixed answers above hold.
  void modo_de_demonstracao(bool sim);
  // Keeps the accounts in `arquivo` (JSON), so a stand-in started again over it signs in as before: the users,
  // their pending codes, the sessions issued, the week's words, the synchronised copies and the figures. What
  // the file holds is taken now (a file that does not read is left as it is and the server starts empty);
  // every request that changes any of it rewrites the file (a whole new file renamed over it). For the
  // demonstration, where the program keeps its session from one start to the next.
  std::expected<void, std::string> guardar_contas_em(std::filesystem::path arquivo);
  // The clock of the demonstration's dates, in Unix seconds (the system's by default).
  void definir_relogio(std::function<std::int64_t()> agora_s);
  std::vector<TranscricaoRecebida> transcricoes() const;

 private:
  struct Interno;
  std::unique_ptr<Interno> interno_;
};

}  // namespace vozelo::teste
