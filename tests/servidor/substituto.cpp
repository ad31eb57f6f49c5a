#include "substituto.hpp"

#include <httplib.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <expected>
#include <filesystem>
#include <map>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "apoio/escuta_exclusiva.hpp"
#include "base/json.hpp"
#include "demonstracao.hpp"

namespace vozelo::teste {
namespace json = base::json;

// The comparison is exact and tratar stores header names in lower case, so ask for "apikey", not
// "ApiKey". With repeated headers the first one wins. The pointer refers into this object and
// lasts only as long as its header list is unchanged.
const std::string* PedidoRecebido::cabecalho(std::string_view nome) const {
  for (const auto& [k, v] : cabecalhos)
    if (k == nome) return &v;
  return nullptr;
}

namespace {

// An empty senha marks an account that cannot sign in by password, such as one created by a
// one-time code; the password grant tests for it.
struct Usuario {
  std::string id, email, senha, nome, criado_em;
  bool confirmado = false;
};

// An e-mail has at most one pending code. On verification "signup" and "email" are
// interchangeable, while "recovery" matches only itself.
struct Codigo {
  std::string valor, tipo;  // tipo: "signup", "email", "recovery"
};

struct Programa {
  RespostaProgramada r;
  // An entry with 0 is not taken off its queue by requests, so anything queued behind it for the
  // same target is reached only after the scripts are cleared and set again.
  int restantes = 0;  // 0: for good
};

std::string minusculas(std::string s) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which a
  // plain char holding a UTF-8 byte can be.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Only the body is built here. The HTTP status is a separate argument of responder, and callers
// pass the same number to both.
std::string erro_gotrue(int codigo, std::string_view error_code, std::string_view msg) {
  return fmt::format(R"({{"code":{},"error_code":{},"msg":{}}})", codigo, json::literal(error_code),
                     json::literal(msg));
}

// Null means either that the member is absent or that it is not a string; callers do not tell the
// two apart. The pointer refers into v, which must outlive it.
const std::string* texto_de(const json::Valor& v, std::string_view chave) {
  const json::Valor* m = v.membro(chave);
  return m ? m->texto() : nullptr;
}

}  // namespace

// The constructor fills http, fio, porta and chave before the serving thread starts, and they are
// read without the lock. The remaining state is shared between worker threads and test threads and
// needs m.
struct ServidorDeTeste::Interno {
  httplib::Server http;
  std::thread fio;
  int porta = 0;
  std::string chave;

  // Not recursive: a helper that runs under m must not call a method that locks it again, or the
  // thread blocks on itself.
  mutable std::mutex m;
  // Shared by gate waits, scripted delays and slow bodies, each with its own predicate, so
  // wake-ups have to use notify_all.
  std::condition_variable cv_parada;
  bool parando = false;
  // Entries are appended once the answer has been prepared, so a delayed request appears after
  // quicker ones that arrived later.
  std::vector<PedidoRecebido> diario;
  std::function<void(const PedidoRecebido&)> ao_registrar;
  // The target includes the query string, so the password and refresh_token grants of the same
  // token path have separate queues.
  std::map<std::string, std::deque<Programa>> programas;  // "METODO alvo"
  // chegadas only grows, and a gate that has been opened stays open: later requests for it are
  // counted and pass straight through.
  struct Comporta {
    std::size_t chegadas = 0;
    bool aberta = false;
  };
  // The transparent comparator lets chegadas_na_comporta search with a string_view without
  // building a string.
  std::map<std::string, Comporta, std::less<>> comportas;  // by name

  std::map<std::string, Usuario> usuarios;                 // by e-mail
  std::map<std::string, Codigo> codigos;                   // by e-mail
  std::map<std::string, std::string> acessos;              // access token -> e-mail
  std::map<std::string, std::string> renovacoes;           // live refresh token -> e-mail
  // Kept apart from the live tokens so that a second use can be answered "already used" rather
  // than "not found".
  std::map<std::string, std::string> renovacoes_usadas;    // spent refresh token -> e-mail
  bool auto_confirmar = false;
  // Only reported to the client. Access tokens do not lapse here, since portador looks just at
  // whether the token is in acessos.
  std::uint64_t expires_in = 3600;
  // One counter serves user ids and both kinds of token. It is saved with the accounts, so ids
  // issued after a restart do not repeat those in the file.
  std::uint64_t contador = 0;
  // The fixed start makes the sequence of e-mail codes the same on each run that loads no accounts
  // file.
  std::uint64_t semente = 20240611;
  std::string cota = R"({"teto":2000,"usadas":120,"restantes":1880,"reinicia_em":"2030-01-06T03:00:00+00:00","aviso":null,"motivo":null,"proximo_bloqueado":false,"sem_limpeza":false,"teto_duro":null})";
  // While unset, the profile row is built from the account; once set, the text is served unchanged
  // to whichever account asks.
  std::optional<std::string> perfis;
  std::string novidades = R"({"notas":[]})";
  std::int64_t carimbo = 1'700'000'000;
  std::set<std::string> admins{std::string(kEmailAdmin)};
  json::Valor painel;
  // Paths of slow answers whose client closed the connection before the body was complete.
  std::vector<std::string> abandonados;

  std::string linhas_do_painel(std::string_view procedimento) const;
  std::optional<std::string> corpo_errado(std::string_view procedimento, const std::string& corpo) const;
  std::map<std::string, std::map<std::string, ServidorDeTeste::Ajuste>> ajustes;  // e-mail -> kind -> copy
  std::map<std::string, std::string> insights;                                   // e-mail -> figures

  // --- the demonstration mode (under m) ---
  bool demonstrando = false;
  // Drives the demonstration's weeks, creation dates and release notes, and can be replaced by
  // definir_relogio. Setting stamps do not use it: proximo_carimbo reads the system clock
  // directly.
  std::function<std::int64_t()> agora_s = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  // virada is the Unix second at which the week ends. Its initial 0 lies in the past for a normal
  // clock, so the first look at a new account starts a proper week.
  struct SemanaDaConta {
    std::int64_t usadas = 0, virada = 0;
  };
  std::map<std::string, SemanaDaConta> semanas;  // e-mail -> this week's words

  // --- the accounts' file (under m) ---
  std::optional<std::filesystem::path> arquivo_das_contas;
  // Compared with the fresh serialisation to skip the write when nothing changed. It is updated
  // only after a successful save.
  std::string contas_gravadas;  // what the file holds now
  std::string contas_em_json() const;
  std::expected<void, std::string> ler_contas(const std::string& texto);
  void guardar_contas();

  // The quota the account sees: the one `definir_cota` set, or in the demonstration its own week, which
  // starts again from zero once its renewal has passed; with the administrator flag as the account has it.
  std::string cota_de(const std::string& email, std::int64_t palavras_agora = 0) {
    // A plain quota query passes 0 words and a transcription passes its word count; outside the
    // demonstration the count has no effect.
    return com_admin(email, semana_de(email, palavras_agora));
  }
  // Even a plain read can change state, because it may create the account's entry or start a new
  // week. Callers therefore need m and should expect the accounts file to change.
  std::string semana_de(const std::string& email, std::int64_t palavras_agora) {
    if (!demonstrando) return cota;
    SemanaDaConta& s = semanas[email];
    const std::int64_t agora = agora_s();
    // The rollover comes before the addition, so words spoken at or after the renewal count
    // towards the new week. With 1990 used and the renewal passed, a dictation of 5 words leaves 5
    // used, not 1995.
    if (agora >= s.virada) s = {0, demonstracao::proxima_virada_da_semana(agora)};
    s.usadas += palavras_agora;
    return demonstracao::cota(s.usadas, s.virada);
  }
  // A quota a test set as something else than an object is answered as it was set.
  std::string com_admin(const std::string& email, const std::string& da_conta) {
    auto q = json::ler(da_conta);
    if (!q || !q->objeto()) return da_conta;
    auto& o = *q->objeto();
    // The object is an ordered list of pairs, so appending without this erase could leave two
    // "admin" members when the quota text already had one.
    std::erase_if(o, [](const auto& par) { return par.first == "admin"; });
    o.emplace_back("admin", json::Valor(admins.count(email) > 0));
    return json::compacto(*q);
  }

  // Unix seconds, one more than the last stamp when the clock has not moved on.
  std::int64_t proximo_carimbo() {
    const std::int64_t agora = std::chrono::duration_cast<std::chrono::seconds>(
                                   std::chrono::system_clock::now().time_since_epoch()).count();
    // Stamps strictly increase even within one second: two saves at 1750000000 get 1750000000 and
    // 1750000001. After a burst of saves they can run ahead of the clock until it catches up.
    carimbo = std::max(carimbo + 1, agora);
    return carimbo;
  }

  // --- helpers (under m) ---
  std::string novo_id(std::string_view prefixo) { return fmt::format("{}-{:06}", prefixo, ++contador); }

  // The new code replaces whatever was pending for the e-mail, of either kind, so asking for a
  // recovery code cancels an unused sign-up code. No mail is sent; the code goes to stderr, where
  // someone running the server by hand can read it.
  std::string novo_codigo(const std::string& email, std::string tipo) {
    // A linear congruential step that relies on unsigned arithmetic wrapping modulo 2^64.
    semente = semente * 6364136223846793005ull + 1442695040888963407ull;
    // The upper bits are taken because the low bits of such a generator repeat with short periods.
    // Padding keeps six digits, so 42 becomes "000042".
    const std::string valor = fmt::format("{:06}", (semente >> 33) % 1'000'000);
    codigos[email] = Codigo{valor, std::move(tipo)};
    std::fprintf(stderr, "[servidor] código enviado por e-mail para %s: %s\n", email.c_str(), valor.c_str());
    return valor;
  }

  // Issues a new pair of tokens on each call and records both. Earlier sessions of the account
  // stay valid, so several devices can be signed in at once.
  std::string corpo_de_sessao(const Usuario& u) {
    const std::string acesso = novo_id("acesso");
    const std::string renova = novo_id("renova");
    acessos[acesso] = u.email;
    renovacoes[renova] = u.email;
    json::Valor usuario{json::Objeto{}};
    usuario.por("id", u.id).por("aud", "authenticated").por("email", u.email);
    json::Valor s{json::Objeto{}};
    s.por("access_token", acesso)
        .por("token_type", "bearer")
        .por("expires_in", static_cast<unsigned long long>(expires_in))
        .por("refresh_token", renova)
        .por("user", std::move(usuario));
    return json::compacto(s);
  }

  // Creates the account when it is missing, unconfirmed and without a password. A route that must
  // refuse unknown e-mails has to look in usuarios first. The reference survives later insertions
  // because std::map does not move its elements.
  Usuario& usuario(const std::string& email) {
    auto it = usuarios.find(email);
    if (it == usuarios.end()) {
      Usuario u;
      u.id = novo_id("usuario");
      u.email = email;
      // Outside the demonstration the date is constant, so tests can compare profile answers
      // exactly.
      u.criado_em = demonstrando ? demonstracao::data_e_hora(agora_s()) : "2025-03-14T12:00:00.000000+00:00";
      it = usuarios.emplace(email, std::move(u)).first;
    }
    return it->second;
  }

  // The e-mail of a valid Bearer token, or nothing.
  std::optional<std::string> portador(const httplib::Request& req) {
    const std::string a = req.get_header_value("Authorization");
    if (!a.starts_with("Bearer ")) return std::nullopt;
    // substr(7) drops "Bearer ", so "Bearer acesso-000002" is looked up as "acesso-000002".
    auto it = acessos.find(a.substr(7));
    if (it == acessos.end()) return std::nullopt;
    return it->second;
  }

  void responder(httplib::Response& res, int status, std::string corpo, std::string tipo = "application/json") {
    res.status = status;
    // A 204 answer carries no content, so the body and type given for it are dropped.
    if (status != 204) res.set_content(std::move(corpo), tipo.c_str());
  }

  // tratar, aos_poucos and controle lock m themselves and must be entered without it; embutido and
  // transcrever expect the caller to hold it.
  void tratar(const httplib::Request& req, httplib::Response& res);
  void aos_poucos(const httplib::Request& req, httplib::Response& res, std::chrono::milliseconds atraso);
  void embutido(const httplib::Request& req, httplib::Response& res);
  void controle(const httplib::Request& req, httplib::Response& res);

  // --- the transcription function (under m) ---
  std::deque<std::string> transcricoes_programadas;
  // Holds only the forms that passed forma_invalida; a refused one shows up in the journal alone.
  std::vector<TranscricaoRecebida> transcricoes;
  void transcrever(const httplib::Request& req, httplib::Response& res, const std::string& email);
};

// The lock is taken in short separate stretches rather than for the whole call, so a request held
// at a gate or in a delay does not stop the others.
void ServidorDeTeste::Interno::tratar(const httplib::Request& req, httplib::Response& res) {
  if (req.path.starts_with("/__teste/")) return controle(req, res);

  PedidoRecebido p;
  p.metodo = req.method;
  p.alvo = req.target;
  p.caminho = req.path;
  // The HTTP library adds these four entries to the headers itself. They were not sent by the
  // client and are kept out of the journal.
  for (const auto& [k, v] : req.headers)
    if (k != "REMOTE_ADDR" && k != "REMOTE_PORT" && k != "LOCAL_ADDR" && k != "LOCAL_PORT")
      p.cabecalhos.emplace_back(minusculas(k), v);
  p.corpo = req.body;
  // For a multipart form the library fills files and leaves body empty. The journal gets a
  // readable rendering instead, where a part starts with a line such as "--parte audio vozelo.wav
  // audio/wav".
  if (p.corpo.empty() && !req.files.empty()) {
    for (const auto& [nome, f] : req.files)
      p.corpo += fmt::format("--parte {} {} {}\n{}\n", nome, f.filename, f.content_type, f.content);
  }

  std::optional<RespostaProgramada> programada;
  {
    std::lock_guard t(m);
    auto it = programas.find(req.method + " " + req.target);
    if (it != programas.end() && !it->second.empty()) {
      Programa& pr = it->second.front();
      // Copied, because the queue may be cleared or advanced by another thread as soon as the lock
      // is released.
      programada = pr.r;
      // With restantes 2 the first request leaves 1 and the second leaves 0 and removes the entry,
      // so the third sees the next one in the queue. An entry that starts at 0 fails the first
      // test and stays.
      if (pr.restantes > 0 && --pr.restantes == 0) it->second.pop_front();
    }
  }

  if (programada && !programada->comporta.empty()) {
    std::unique_lock t(m);
    // Counted before the wait, so a test can poll chegadas_na_comporta to learn that the request
    // is being held and only then open the gate.
    ++comportas[programada->comporta].chegadas;
    cv_parada.notify_all();
    // Shutdown also releases the wait; otherwise the worker would keep the destructor from
    // finishing.
    cv_parada.wait(t, [&] { return parando || comportas[programada->comporta].aberta; });
  }
  // A scripted status of 0 asks for the built-in answer. The slow delivery applies only to that
  // case; combined with a fixed status or with derrubar it is ignored, and atraso acts as a plain
  // delay before the answer.
  if (programada && programada->aos_poucos && programada->status == 0 && !programada->derrubar) {
    aos_poucos(req, res, programada->atraso);
    p.status = res.status;
  } else if (programada) {
    if (programada->atraso.count() > 0) {
      std::unique_lock t(m);
      // Waiting on the condition variable instead of sleeping lets shutdown cut the delay short,
      // and it releases m meanwhile.
      cv_parada.wait_for(t, programada->atraso, [&] { return parando; });
    }
    // The built-in answer is computed after the delay, so it reflects the accounts as they are
    // then and not as they were when the request arrived.
    if (programada->status == 0 && !programada->derrubar) {
      std::lock_guard t(m);
      embutido(req, res);
      guardar_contas();
      p.status = res.status;
    } else if (programada->derrubar) {
      // Announces 64 bytes and then has the provider fail before sending one, so the client sees
      // the connection drop in the middle of a 200 answer. embutido is not called, so the accounts
      // stay as they were, and the journal records status 0.
      const std::size_t tamanho = 64;
      res.status = 200;
      res.set_content_provider(tamanho, "application/json",
                               [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
      p.status = 0;
    } else {
      // A fixed answer bypasses embutido altogether: neither the apikey nor the sign-in is checked
      // and no account changes.
      responder(res, programada->status, programada->corpo, programada->tipo);
      for (const auto& [k, v] : programada->cabecalhos) res.set_header(k.c_str(), v);
      p.status = programada->status;
    }
  } else {
    std::lock_guard t(m);
    embutido(req, res);
    // Saved under the same lock as the change, so the file cannot show a half-applied request. It
    // costs no write when the accounts are the same.
    guardar_contas();
    p.status = res.status;
  }

  std::function<void(const PedidoRecebido&)> f;
  {
    std::lock_guard t(m);
    // This happens before the library sends the body, so a client that has received its answer
    // will find the request in the journal.
    diario.push_back(p);
    f = ao_registrar;
  }
  // Called without m so that the callback may use the public methods, which lock it. It runs on a
  // worker thread, and several requests can call it at the same time.
  if (f) f(p);
}

// Computes the whole answer first and then trickles it out, so account changes take effect at once
// even if the client gives up before the body arrives.
void ServidorDeTeste::Interno::aos_poucos(const httplib::Request& req, httplib::Response& res,
                                         std::chrono::milliseconds atraso) {
  httplib::Response pronta;
  {
    std::lock_guard t(m);
    embutido(req, pronta);
    guardar_contas();
  }
  res.status = pronta.status;
  const std::string tipo = pronta.has_header("Content-Type") ? pronta.get_header_value("Content-Type") : "application/json";
  // A known length, one blank per 5 ms step of the delay and then the body: the library's chunked writer
  // races between connections under the thread checker.
  constexpr auto kPasso = std::chrono::milliseconds(5);
  // A delay of 50 ms gives 50 / 5 + 1 = 11 blanks and one of 12 ms gives 3. The extra one means at
  // least one blank goes out ahead of the body even with no delay.
  const std::size_t brancos = static_cast<std::size_t>(atraso / kPasso) + 1;
  const std::string corpo = pronta.body;
  // The library calls this provider with a growing position until the announced length has been
  // sent. That happens after this function has returned, hence the captures by value.
  res.set_content_provider(
      brancos + corpo.size(), tipo,
      [this, brancos, corpo, caminho = req.path, passo = kPasso](std::size_t posicao, std::size_t,
                                                                 httplib::DataSink& sink) {
        // Takes m, so it must be called with the lock released. Its false result tells the library
        // to give the response up.
        const auto abandonou = [&] {
          std::lock_guard t(m);
          abandonados.push_back(caminho);
          return false;
        };
        if (posicao < brancos) {
          bool parou;
          {
            std::unique_lock t(m);
            // When the server is stopping, the remaining blanks go out in one write: at position 4
            // of 11 that is 7 blanks. The announced length still has to be met.
            parou = cv_parada.wait_for(t, passo, [&] { return parando; });
          }
          // JSON allows blanks before the value; a peer that closed makes the second write after it fail.
          const std::string pedaco(parou ? brancos - posicao : 1, ' ');
          return sink.write(pedaco.data(), pedaco.size()) ? true : abandonou();
        }
        // Offset into the real body, once the blanks are done: with 11 blanks, position 11 is byte
        // 0 of corpo.
        const std::size_t k = posicao - brancos;
        if (k < corpo.size() && !sink.write(corpo.data() + k, corpo.size() - k)) return abandonou();
        return true;
      });
}

// The result has three meanings: an empty string for a procedure not in the table, "[]" for a
// known one without data in the panel, and otherwise its rows. embutido relies on the empty string
// to fall through to 404.
std::string ServidorDeTeste::Interno::linhas_do_painel(std::string_view procedimento) const {
  // Maps a procedure to its member in the panel data. A new procedure also needs a row in the
  // table of corpo_errado, or its calls are refused with 400.
  static constexpr std::pair<std::string_view, std::string_view> chaves[] = {
      {"admin_resumo", "resumo"},        {"admin_funil_lp", "funil"},          {"admin_dia_a_dia", "dias"},
      {"admin_conteudos", "conteudos"},  {"admin_uso", "uso"},                 {"admin_canais", "canais"},
      {"admin_dispositivos", "dispositivos"}, {"admin_usuarios", "usuarios"}, {"saude_dos_motores", "motores"},
      {"escada_dos_motores", "escada"},  {"admin_feedbacks", "feedbacks"},   {"admin_feedback_resumo", "feedback_resumo"}};
  for (const auto& [nome, membro] : chaves) {
    if (nome != procedimento) continue;
    const json::Valor* v = painel.membro(membro);
    if (!v) return "[]";
    // A procedure answers with a list of rows, so a section stored as a single object is wrapped:
    // {"a":1} becomes [{"a":1}].
    if (v->objeto()) return json::compacto(json::Valor(json::Lista{*v}));
    return json::compacto(*v);
  }
  return {};
}

// Why a procedure's body is not the one the program must send; nothing when it is.
std::optional<std::string> ServidorDeTeste::Interno::corpo_errado(std::string_view procedimento,
                                                                  const std::string& corpo) const {
  // The order of the names matters, because members are compared by position. For admin_uso,
  // p_incluir_admins before p_dias is refused even though both are present.
  static const std::pair<std::string_view, std::vector<std::string_view>> parametros[] = {
      {"admin_resumo", {"p_incluir_admins"}},
      {"admin_funil_lp", {"p_dias", "p_incluir_admins"}},
      {"admin_dia_a_dia", {"p_dias", "p_incluir_admins"}},
      {"admin_conteudos", {"p_dias"}},
      {"admin_uso", {"p_dias", "p_incluir_admins"}},
      {"admin_canais", {"p_dias", "p_incluir_admins"}},
      {"admin_dispositivos", {"p_dias", "p_incluir_admins"}},
      {"admin_usuarios", {"p_busca", "p_incluir_admins", "p_limite", "p_offset"}},
      {"saude_dos_motores", {}},
      {"escada_dos_motores", {}},
      {"admin_feedbacks", {"p_limite"}},
      {"admin_feedback_resumo", {}}};
  const auto v = json::ler(corpo);
  if (!v || !v->objeto()) return "o corpo não é um objeto JSON";
  // Serialising the parsed value again and comparing catches stray blanks: {"p_dias": 7} comes
  // back without the space and so differs.
  if (json::compacto(*v) != corpo) return "o corpo não é JSON compacto";
  for (const auto& [nome, esperadas] : parametros) {
    if (nome != procedimento) continue;
    const auto& o = *v->objeto();
    // Checked before the loop so that o[k++] stays within range.
    if (o.size() != esperadas.size()) return "parâmetros a mais ou a menos";
    std::size_t k = 0;
    for (const auto esperada : esperadas)
      if (o[k++].first != esperada) return "parâmetros fora de ordem ou desconhecidos";
    return std::nullopt;
  }
  return "procedimento desconhecido";
}

// Tries the routes in a fixed order: key check, body parsing, authentication, public routes,
// signed-in routes and finally 404. alvo includes the query string, so the same parameters in
// another order do not match. The caller must hold m.
void ServidorDeTeste::Interno::embutido(const httplib::Request& req, httplib::Response& res) {
  const std::string& caminho = req.path;
  const std::string alvo = req.method + " " + req.target;
  const bool evento = caminho == "/functions/v1/lp-evento";
  const bool novidades_ = caminho == "/atualiza/novidades.json";

  // Checked ahead of everything else, so a wrong key gives 401 even for an unknown path. Only the
  // usage event and the release notes are exempt.
  if (!evento && !novidades_ && req.get_header_value("apikey") != chave)
    return responder(res, 401, R"({"message":"Invalid API key"})");

  // An empty body is read as {}, so calls without parameters pass the JSON check below.
  auto corpo = json::ler(req.body.empty() ? std::string_view("{}") : std::string_view(req.body));
  if (!corpo && req.method != "GET" && !req.is_multipart_form_data()) return responder(res, 400, erro_gotrue(400, "bad_json", "could not parse request body as JSON"));
  const json::Valor vazio{json::Objeto{}};
  // GET and multipart requests get this far with an unreadable body; they see an empty object, and
  // the field lookups simply find nothing.
  const json::Valor& b = corpo ? *corpo : vazio;
  const auto email_do_corpo = [&]() -> std::string {
    const std::string* e = texto_de(b, "email");
    return e ? *e : std::string();
  };

  // --- authentication ---
  if (alvo == "POST /auth/v1/signup") {
    const std::string email = email_do_corpo();
    const std::string* senha = texto_de(b, "password");
    if (email.empty() || email.find('@') == std::string::npos)
      return responder(res, 400, erro_gotrue(400, "validation_failed", "Unable to validate email address: invalid format"));
    if (!senha || senha->size() < 6)
      return responder(res, 422, erro_gotrue(422, "weak_password", "Password should be at least 6 characters."));
    auto it = usuarios.find(email);
    // Only a confirmed account blocks a new sign-up. Repeating it for an unconfirmed one replaces
    // the password and sends a fresh code.
    if (it != usuarios.end() && it->second.confirmado)
      return responder(res, 422, erro_gotrue(422, "user_already_exists", "User already registered"));
    Usuario& u = usuario(email);
    u.senha = *senha;
    if (auto_confirmar) {
      u.confirmado = true;
      return responder(res, 200, corpo_de_sessao(u));
    }
    novo_codigo(email, "signup");
    return responder(res, 200, fmt::format(R"({{"id":{},"aud":"authenticated","email":{},"confirmation_sent_at":"2025-03-14T12:00:00Z"}})",
                                           json::literal(u.id), json::literal(email)));
  }
  if (alvo == "POST /auth/v1/token?grant_type=password") {
    const std::string email = email_do_corpo();
    const std::string* senha = texto_de(b, "password");
    auto it = usuarios.find(email);
    // An unknown e-mail, a missing password and a wrong one get the same answer. The test for an
    // empty stored password keeps accounts created without one from being entered with "".
    if (it == usuarios.end() || !senha || it->second.senha.empty() || it->second.senha != *senha)
      return responder(res, 400, erro_gotrue(400, "invalid_credentials", "Invalid login credentials"));
    // Comes after the password check, so the unconfirmed state is revealed only to someone who
    // knows the password.
    if (!it->second.confirmado)
      return responder(res, 400, erro_gotrue(400, "email_not_confirmed", "Email not confirmed"));
    return responder(res, 200, corpo_de_sessao(it->second));
  }
  if (alvo == "POST /auth/v1/token?grant_type=refresh_token") {
    const std::string* r = texto_de(b, "refresh_token");
    if (!r || r->empty())
      return responder(res, 400, erro_gotrue(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found"));
    // A spent token is no longer among the live ones, so this test has to come first for it to be
    // told apart from an unknown token.
    if (renovacoes_usadas.count(*r))
      return responder(res, 400, erro_gotrue(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used"));
    auto it = renovacoes.find(*r);
    if (it == renovacoes.end())
      return responder(res, 400, erro_gotrue(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found"));
    // Copied before the erase below, which destroys the string that the iterator refers to.
    const std::string email = it->second;
    renovacoes_usadas[*r] = email;
    renovacoes.erase(it);
    return responder(res, 200, corpo_de_sessao(usuario(email)));
  }
  if (alvo == "POST /auth/v1/otp") {
    const std::string email = email_do_corpo();
    if (email.find('@') == std::string::npos)
      return responder(res, 400, erro_gotrue(400, "validation_failed", "Unable to validate email address: invalid format"));
    const json::Valor* criar = b.membro("create_user");
    // An unknown e-mail is accepted only when create_user is the boolean true; the string "true"
    // counts as absent.
    if (!usuarios.count(email) && !(criar && criar->booleano() && *criar->booleano()))
      return responder(res, 422, erro_gotrue(422, "otp_disabled", "Signups not allowed for otp"));
    usuario(email);
    novo_codigo(email, "email");
    return responder(res, 200, "{}");
  }
  if (alvo == "POST /auth/v1/verify") {
    const std::string email = email_do_corpo();
    const std::string* token = texto_de(b, "token");
    const std::string* tipo = texto_de(b, "type");
    auto c = codigos.find(email);
    // A code sent as "signup" is accepted when the request says "email" and the other way round,
    // but a recovery code needs the type "recovery" and a request of that type needs such a code.
    const bool tipo_ok = tipo && c != codigos.end() &&
                         (*tipo == "recovery" ? c->second.tipo == "recovery" : c->second.tipo != "recovery");
    if (!token || c == codigos.end() || c->second.valor != *token || !tipo_ok)
      return responder(res, 403, erro_gotrue(403, "otp_expired", "Token has expired or is invalid"));
    // A code works once. A failed attempt leaves it in place, so the right value can still be
    // entered afterwards.
    codigos.erase(c);
    Usuario& u = usuario(email);
    // Any accepted code proves the e-mail, so a recovery also confirms an account that was still
    // pending.
    u.confirmado = true;
    return responder(res, 200, corpo_de_sessao(u));
  }
  if (alvo == "POST /auth/v1/resend") {
    const std::string email = email_do_corpo();
    auto it = usuarios.find(email);
    // The answer is the same whether or not a code was sent, so it does not show if the e-mail has
    // an account; recover below does likewise.
    if (it != usuarios.end() && !it->second.confirmado) novo_codigo(email, "signup");
    return responder(res, 200, "{}");
  }
  if (alvo == "POST /auth/v1/recover") {
    const std::string email = email_do_corpo();
    if (usuarios.count(email)) novo_codigo(email, "recovery");
    return responder(res, 200, "{}");
  }
  if (alvo == "PUT /auth/v1/user") {
    auto quem = portador(req);
    if (!quem) return responder(res, 401, erro_gotrue(401, "bad_jwt", "invalid JWT"));
    const std::string* senha = texto_de(b, "password");
    Usuario& u = usuario(*quem);
    if (senha) {
      // Compared with the current password before the length check, so a repeated one is reported
      // as the same whatever its length. A request without "password" changes nothing and returns
      // the account.
      if (*senha == u.senha)
        return responder(res, 422, erro_gotrue(422, "same_password", "New password should be different from the old password."));
      if (senha->size() < 6)
        return responder(res, 422, erro_gotrue(422, "weak_password", "Password should be at least 6 characters."));
      u.senha = *senha;
    }
    return responder(res, 200, fmt::format(R"({{"id":{},"email":{}}})", json::literal(u.id), json::literal(u.email)));
  }

  // --- outside the backend: the release-notes feed; the usage event needs no sign-in ---
  if (alvo == "GET /atualiza/novidades.json") return responder(res, 200, novidades);
  // Must stay above the signed-in block, which would claim this path by its "/functions/v1/"
  // prefix and demand a token.
  if (alvo == "POST /functions/v1/lp-evento") return responder(res, 200, R"({"ok":true})");

  // --- signed-in calls ---
  if (caminho.starts_with("/rest/v1/") || caminho.starts_with("/functions/v1/")) {
    auto quem = portador(req);
    if (!quem) return responder(res, 401, R"({"code":"PGRST301","message":"JWT expired"})");
    if (alvo == "GET /rest/v1/perfis?select=nome,email,criado_em") {
      // The override ignores which account asks, but a valid token is still required.
      if (perfis) return responder(res, 200, *perfis);
      const Usuario& u = usuario(*quem);
      return responder(res, 200, fmt::format(R"([{{"nome":{},"email":{},"criado_em":{}}}])", json::literal(u.nome),
                                             json::literal(u.email), json::literal(u.criado_em)));
    }
    if (alvo == "POST /rest/v1/rpc/salvar_meu_nome") {
      if (const std::string* n = texto_de(b, "p_nome")) usuario(*quem).nome = *n;
      return responder(res, 204, "");
    }
    if (alvo == "POST /rest/v1/rpc/enviar_feedback" || alvo == "POST /rest/v1/rpc/declarar_origem")
      return responder(res, 204, "");
    if (alvo == "POST /rest/v1/rpc/meus_ajustes") {
      json::Lista linhas;
      for (const auto& [tipo, a] : ajustes[*quem]) {
        json::Valor linha{json::Objeto{}};
        // The copy is stored as text and may have been set by a test to anything; text that does
        // not parse is sent as a default json::Valor instead of failing the list.
        auto dados = json::ler(a.dados);
        linha.por("tipo", tipo).por("dados", dados ? std::move(*dados) : json::Valor()).por("em", static_cast<long long>(a.em));
        linhas.push_back(std::move(linha));
      }
      return responder(res, 200, json::compacto(json::Valor(std::move(linhas))));
    }
    if (alvo == "POST /rest/v1/rpc/salvar_ajuste") {
      const std::string* tipo = texto_de(b, "p_tipo");
      const json::Valor* dados = b.membro("p_dados");
      if (!tipo || !dados) return responder(res, 400, R"({"code":"PGRST202","message":"faltou p_tipo ou p_dados"})");
      const std::int64_t em = proximo_carimbo();
      // Saving replaces the previous copy of that kind without comparing stamps, so the last
      // writer wins. The reply is the bare stamp, for example 1750000000.
      ajustes[*quem][*tipo] = ServidorDeTeste::Ajuste{json::compacto(*dados), em};
      return responder(res, 200, std::to_string(em));
    }
    if (alvo == "POST /rest/v1/rpc/meus_insights") {
      auto it = insights.find(*quem);
      return responder(res, 200, it == insights.end() ? "{}" : it->second);
    }
    if (req.method == "POST" && caminho.starts_with("/rest/v1/rpc/")) {
      const std::string procedimento = caminho.substr(std::string_view("/rest/v1/rpc/").size());
      std::string linhas = linhas_do_painel(procedimento);
      if (!linhas.empty()) {
        // The permission is tested before the body, so a non-administrator gets 403 even with
        // wrong parameters.
        if (!admins.count(*quem))
          return responder(res, 403, R"({"code":"42501","message":"permission denied: not an administrator"})");
        if (auto motivo = corpo_errado(procedimento, req.body))
          return responder(res, 400, fmt::format(R"({{"message":{}}})", json::literal(*motivo)));
        return responder(res, 200, std::move(linhas));
      }
    }
    if (alvo == "GET /functions/v1/transcrever") {
      return responder(res, 200, R"({"cota":)" + cota_de(*quem) + "}");
    }
    if (alvo == "POST /functions/v1/transcrever") return transcrever(req, res, *quem);
    if (alvo == "POST /functions/v1/transformar") {
      const std::string texto = texto_de(b, "texto") ? *texto_de(b, "texto") : "";
      const std::string tipo = texto_de(b, "tipo") ? *texto_de(b, "tipo") : "";
      // Outside the demonstration the result is predictable for assertions: tipo "formal" with
      // texto "oi" gives "formal: oi".
      const std::string feito =
          demonstrando ? demonstracao::reescrita(texto, tipo) : fmt::format("{}: {}", tipo, texto);
      return responder(res, 200, fmt::format(R"({{"texto":{}}})", json::literal(feito)));
    }
  }
  return responder(res, 404, R"({"message":"not found"})");
}

// Control of the standalone server by the end-to-end tests of other programs; not journaled.
void ServidorDeTeste::Interno::controle(const httplib::Request& req, httplib::Response& res) {
  std::lock_guard t(m);
  if (req.path == "/__teste/diario") {
    json::Lista l;
    for (const auto& p : diario) {
      json::Objeto cab;
      for (const auto& [k, v] : p.cabecalhos) cab.emplace_back(k, json::Valor(v));
      json::Valor o{json::Objeto{}};
      o.por("metodo", p.metodo).por("alvo", p.alvo).por("cabecalhos", json::Valor(std::move(cab)))
          .por("corpo", p.corpo).por("status", p.status);
      l.push_back(std::move(o));
    }
    return responder(res, 200, json::compacto(json::Valor(std::move(l))));
  }
  if (req.path == "/__teste/codigo") {
    auto it = codigos.find(req.get_param_value("email"));
    if (it == codigos.end()) return responder(res, 404, "null");
    // Returned as a JSON string, with its quotes, since the leading zeros of a code such as
    // "000042" would be lost in a number.
    return responder(res, 200, json::literal(it->second.valor));
  }
  if (req.path == "/__teste/limpar") {
    // Clears only the journal and the scripts; accounts, tokens, pending codes and gates stay.
    diario.clear();
    programas.clear();
    return responder(res, 204, "");
  }
  if (req.path == "/__teste/programar") {
    auto v = json::ler(req.body);
    // metodo and alvo are required because together they form the key of the queue. The other
    // fields are optional, and one of the wrong type is ignored, leaving the default.
    if (!v || !texto_de(*v, "metodo") || !texto_de(*v, "alvo")) return responder(res, 400, "{}");
    RespostaProgramada r;
    if (auto* s = v->membro("status"); s && s->inteiro()) r.status = static_cast<int>(*s->inteiro()->como_i64());
    if (auto* c = texto_de(*v, "corpo")) r.corpo = *c;
    if (auto* a = v->membro("atraso_ms"); a && a->inteiro()) r.atraso = std::chrono::milliseconds(*a->inteiro()->como_i64());
    if (auto* d = v->membro("derrubar"); d && d->booleano()) r.derrubar = *d->booleano();
    // Without "vezes" the scripted answer stays in force until the scripts are cleared.
    int vezes = 0;
    if (auto* n = v->membro("vezes"); n && n->inteiro()) vezes = static_cast<int>(*n->inteiro()->como_i64());
    programas[*texto_de(*v, "metodo") + " " + *texto_de(*v, "alvo")].push_back(Programa{r, vezes});
    return responder(res, 204, "");
  }
  responder(res, 404, "{}");
}

// If the port cannot be bound, no thread is started and the object still exists with rodando()
// false, so callers should check that before using endereco().
ServidorDeTeste::ServidorDeTeste(int porta, std::string chave) : interno_(std::make_unique<Interno>()) {
  Interno& i = *interno_;
  i.chave = std::move(chave);
  {
    std::ifstream f(VOZELO_AMOSTRA_DO_PAINEL, std::ios::binary);
    std::stringstream texto;
    texto << f.rdbuf();
    // An unreadable or missing sample is only reported; the server still starts, and a test can
    // supply the data through definir_painel.
    if (auto v = json::ler(texto.str())) i.painel = std::move(*v);
    else std::fprintf(stderr, "[servidor] amostra do painel ilegível: %s\n", v.error().c_str());
  }
  // A request held at a gate or in a delay occupies a worker for its whole wait, so the pool has
  // to be larger than the number of requests a test holds at once.
  i.http.new_task_queue = [] { return new httplib::ThreadPool(16); };
  // The library listens with a backlog of 5; a client opening a dozen connections at once would see the
  // rest of its SYNs dropped and retried a second later. Listening again on the same socket raises it.
  std::atomic<socket_t> escuta{INVALID_SOCKET};
  // The library runs this callback while it creates the socket in the bind below, which is how the
  // descriptor becomes available for the second listen.
  i.http.set_socket_options([&escuta](socket_t sock) {
    opcoes_de_escuta_exclusiva(sock);
    escuta = sock;
  });
  // Interno lives on the heap, so the reference stays valid after the constructor returns. All
  // methods share this handler, and routes are told apart later by their text.
  const auto h = [&i](const httplib::Request& req, httplib::Response& res) { i.tratar(req, res); };
  i.http.Get(".*", h);
  i.http.Post(".*", h);
  i.http.Put(".*", h);
  i.http.Patch(".*", h);
  i.http.Delete(".*", h);
  if (porta == 0) {
    i.porta = i.http.bind_to_any_port("127.0.0.1");
  } else if (i.http.bind_to_port("127.0.0.1", porta)) {
    i.porta = porta;
  } else {
    i.porta = -1;
  }
  if (i.porta > 0) {
    if (escuta != INVALID_SOCKET) ::listen(escuta, 128);
    i.fio = std::thread([&i] { i.http.listen_after_bind(); });
    // Waits for up to 2000 pauses of 1 ms for the serving loop, so that a test can connect as soon
    // as the constructor returns.
    for (int k = 0; k < 2000 && !i.http.is_running(); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The order matters: the flag is set under m so that no waiter misses it, then the waiters are
// woken, and only then is the server stopped. Joining first would hang on a worker still held at a
// closed gate.
ServidorDeTeste::~ServidorDeTeste() {
  {
    std::lock_guard t(interno_->m);
    interno_->parando = true;
  }
  interno_->cv_parada.notify_all();
  interno_->http.stop();
  if (interno_->fio.joinable()) interno_->fio.join();
}

bool ServidorDeTeste::rodando() const { return interno_->porta > 0 && interno_->http.is_running(); }
int ServidorDeTeste::porta() const { return interno_->porta; }
std::string ServidorDeTeste::endereco() const { return fmt::format("http://127.0.0.1:{}", interno_->porta); }
const std::string& ServidorDeTeste::chave() const { return interno_->chave; }

// Returns a copy, since workers keep appending to the journal while the test reads it.
std::vector<PedidoRecebido> ServidorDeTeste::diario() const {
  std::lock_guard t(interno_->m);
  return interno_->diario;
}
// Both texts must match exactly, query string included: "/auth/v1/token" does not find requests
// sent with ?grant_type=password.
std::vector<PedidoRecebido> ServidorDeTeste::pedidos_a(std::string_view metodo, std::string_view alvo) const {
  std::lock_guard t(interno_->m);
  std::vector<PedidoRecebido> saida;
  for (const auto& p : interno_->diario)
    if (p.metodo == metodo && p.alvo == alvo) saida.push_back(p);
  return saida;
}
std::vector<std::string> ServidorDeTeste::abandonados() const {
  std::lock_guard t(interno_->m);
  return interno_->abandonados;
}
// The account does not need to exist yet. The flag takes effect on the next quota answer and panel
// call.
void ServidorDeTeste::tornar_admin(std::string email) {
  std::lock_guard t(interno_->m);
  interno_->admins.insert(std::move(email));
}
// Text that does not parse replaces the panel with a default value rather than keeping the
// previous data.
void ServidorDeTeste::definir_painel(std::string j) {
  std::lock_guard t(interno_->m);
  auto v = json::ler(j);
  interno_->painel = v ? std::move(*v) : json::Valor();
}
void ServidorDeTeste::limpar_diario() {
  std::lock_guard t(interno_->m);
  interno_->diario.clear();
}
// A request that has already copied the previous callback may still call it after this returns.
void ServidorDeTeste::ao_registrar(std::function<void(const PedidoRecebido&)> f) {
  std::lock_guard t(interno_->m);
  interno_->ao_registrar = std::move(f);
}
// Answers for one target are used in the order they were added: A with vezes 1 followed by B with
// vezes 0 gives A once and B from then on.
void ServidorDeTeste::programar(std::string metodo, std::string alvo, RespostaProgramada r, int vezes) {
  std::lock_guard t(interno_->m);
  interno_->programas[metodo + " " + alvo].push_back(Programa{std::move(r), vezes});
}
std::size_t ServidorDeTeste::chegadas_na_comporta(std::string_view nome) const {
  std::lock_guard t(interno_->m);
  const auto it = interno_->comportas.find(nome);
  return it == interno_->comportas.end() ? 0 : it->second.chegadas;
}
// May be called before any request has reached the gate; the entry is created open and the request
// does not wait.
void ServidorDeTeste::abrir_comporta(std::string_view nome) {
  {
    std::lock_guard t(interno_->m);
    interno_->comportas[std::string(nome)].aberta = true;
  }
  interno_->cv_parada.notify_all();
}
// Requests that already took their scripted answer finish with it, and one waiting at a gate still
// needs abrir_comporta.
void ServidorDeTeste::desprogramar() {
  std::lock_guard t(interno_->m);
  interno_->programas.clear();
}
// An existing account keeps its id, tokens and creation date but gets the new password,
// confirmation and name. Nothing is saved at this point; the file catches up after the next
// built-in answer.
std::string ServidorDeTeste::criar_usuario(std::string email, std::string senha, bool confirmado, std::string nome) {
  std::lock_guard t(interno_->m);
  Usuario& u = interno_->usuario(email);
  u.senha = std::move(senha);
  u.confirmado = confirmado;
  u.nome = std::move(nome);
  return u.id;
}
// Empty when no code was sent or when the last one has already been used.
std::optional<std::string> ServidorDeTeste::ultimo_codigo(std::string_view email) const {
  std::lock_guard t(interno_->m);
  auto it = interno_->codigos.find(std::string(email));
  if (it == interno_->codigos.end()) return std::nullopt;
  return it->second.valor;
}
std::optional<std::string> ServidorDeTeste::senha_de(std::string_view email) const {
  std::lock_guard t(interno_->m);
  auto it = interno_->usuarios.find(std::string(email));
  if (it == interno_->usuarios.end()) return std::nullopt;
  return it->second.senha;
}
// Affects only later sign-ups, which then receive a session straight away instead of a code.
void ServidorDeTeste::confirmar_automaticamente(bool sim) {
  std::lock_guard t(interno_->m);
  interno_->auto_confirmar = sim;
}
void ServidorDeTeste::definir_expires_in(std::uint64_t segundos) {
  std::lock_guard t(interno_->m);
  interno_->expires_in = segundos;
}
// Creates the account if needed but does not confirm it, so the session works while a password
// sign-in may still be refused. Both members can be dereferenced because corpo_de_sessao writes
// them as strings.
std::pair<std::string, std::string> ServidorDeTeste::emitir_sessao(std::string_view email) {
  std::lock_guard t(interno_->m);
  auto v = json::ler(interno_->corpo_de_sessao(interno_->usuario(std::string(email))));
  return {*texto_de(*v, "access_token"), *texto_de(*v, "refresh_token")};
}
// Has no visible effect during the demonstration, where each account's own week is reported.
void ServidorDeTeste::definir_cota(std::string j) {
  std::lock_guard t(interno_->m);
  interno_->cota = std::move(j);
}
void ServidorDeTeste::definir_perfis(std::string j) {
  std::lock_guard t(interno_->m);
  interno_->perfis = std::move(j);
}
// Switching the demonstration on replaces this text, so set custom notes after that call.
void ServidorDeTeste::definir_novidades(std::string j) {
  std::lock_guard t(interno_->m);
  interno_->novidades = std::move(j);
}

// The stamp is stored as given and does not move carimbo, so a test can plant a copy that is older
// or newer than the next saved one.
void ServidorDeTeste::definir_ajuste(std::string_view email, std::string tipo, std::string j, std::int64_t em) {
  std::lock_guard t(interno_->m);
  interno_->ajustes[std::string(email)][std::move(tipo)] = Ajuste{std::move(j), em};
}
std::optional<ServidorDeTeste::Ajuste> ServidorDeTeste::ajuste(std::string_view email, std::string_view tipo) const {
  std::lock_guard t(interno_->m);
  auto u = interno_->ajustes.find(std::string(email));
  if (u == interno_->ajustes.end()) return std::nullopt;
  auto a = u->second.find(std::string(tipo));
  if (a == u->second.end()) return std::nullopt;
  return a->second;
}
void ServidorDeTeste::definir_insights(std::string_view email, std::string j) {
  std::lock_guard t(interno_->m);
  interno_->insights[std::string(email)] = std::move(j);
}

// Replaces any texts still waiting. Each accepted transcription takes one, and when they run out
// the default text returns.
void ServidorDeTeste::definir_transcricoes(std::vector<std::string> textos) {
  std::lock_guard t(interno_->m);
  interno_->transcricoes_programadas.assign(textos.begin(), textos.end());
}
namespace {

json::Valor mapa_de_textos(const std::map<std::string, std::string>& m) {
  json::Objeto o;
  for (const auto& [k, v] : m) o.emplace_back(k, json::Valor(v));
  return json::Valor(std::move(o));
}

// A null pointer or a value that is not an object gives an empty map, and entries that are not
// strings are dropped. ler_contas therefore empties a token map whose member is missing from the
// file.
std::map<std::string, std::string> textos_do_mapa(const json::Valor* v) {
  std::map<std::string, std::string> m;
  if (const json::Objeto* o = v ? v->objeto() : nullptr)
    for (const auto& [k, x] : *o)
      if (const std::string* t = x.texto()) m[k] = *t;
  return m;
}

// A missing member, a non-integer and a number that does not fit in 64 signed bits all read as 0.
std::int64_t numero_de(const json::Valor& v, std::string_view chave) {
  const json::Valor* m = v.membro(chave);
  const json::Inteiro* i = m ? m->inteiro() : nullptr;
  return i ? i->como_i64().value_or(0) : 0;
}

std::string texto_ou_vazio(const json::Valor& v, std::string_view chave) {
  const std::string* t = texto_de(v, chave);
  return t ? *t : std::string();
}

}  // namespace

// The maps iterate in key order, so the same state always gives the same text, which the
// comparison in guardar_contas depends on. The quota text, profiles, panel, journal and scripts
// are left out and do not survive a restart.
std::string ServidorDeTeste::Interno::contas_em_json() const {
  json::Objeto us;
  for (const auto& [email, u] : usuarios) {
    json::Valor x{json::Objeto{}};
    x.por("id", u.id).por("email", u.email).por("senha", u.senha).por("nome", u.nome).por("criado_em", u.criado_em)
        .por("confirmado", u.confirmado);
    us.emplace_back(email, std::move(x));
  }
  json::Objeto cs;
  for (const auto& [email, c] : codigos) {
    json::Valor x{json::Objeto{}};
    x.por("valor", c.valor).por("tipo", c.tipo);
    cs.emplace_back(email, std::move(x));
  }
  json::Objeto ss;
  for (const auto& [email, w] : semanas) {
    json::Valor x{json::Objeto{}};
    x.por("usadas", static_cast<long long>(w.usadas)).por("virada", static_cast<long long>(w.virada));
    ss.emplace_back(email, std::move(x));
  }
  json::Objeto as;
  for (const auto& [email, tipos] : ajustes) {
    json::Objeto porTipo;
    for (const auto& [tipo, a] : tipos) {
      json::Valor x{json::Objeto{}};
      // dados is written as a JSON string holding JSON text, not as a nested value, so it comes
      // back byte for byte, even when a test stored something that does not parse.
      x.por("dados", a.dados).por("em", static_cast<long long>(a.em));
      porTipo.emplace_back(tipo, std::move(x));
    }
    as.emplace_back(email, json::Valor(std::move(porTipo)));
  }
  json::Lista adm;
  for (const auto& a : admins) adm.emplace_back(a);
  json::Valor tudo{json::Objeto{}};
  tudo.por("usuarios", json::Valor(std::move(us)))
      .por("codigos", json::Valor(std::move(cs)))
      .por("acessos", mapa_de_textos(acessos))
      .por("renovacoes", mapa_de_textos(renovacoes))
      .por("renovacoes_usadas", mapa_de_textos(renovacoes_usadas))
      .por("semanas", json::Valor(std::move(ss)))
      .por("ajustes", json::Valor(std::move(as)))
      .por("insights", mapa_de_textos(insights))
      .por("admins", json::Valor(std::move(adm)))
      .por("contador", static_cast<unsigned long long>(contador))
      .por("semente", static_cast<unsigned long long>(semente));
  return json::bonito(tudo);
}

// Both error returns come before the first assignment, so a rejected text leaves the state
// untouched. Users, codes, weeks, settings and administrators are merged over what is in memory,
// whereas the token maps and insights are replaced.
std::expected<void, std::string> ServidorDeTeste::Interno::ler_contas(const std::string& texto) {
  auto lido = json::ler(texto);
  if (!lido) return std::unexpected(lido.error());
  if (!lido->objeto()) return std::unexpected(std::string("não é um objeto"));
  const json::Valor& v = *lido;
  if (const json::Objeto* us = v.membro("usuarios") ? v.membro("usuarios")->objeto() : nullptr)
    for (const auto& [email, x] : *us) {
      Usuario u;
      u.id = texto_ou_vazio(x, "id");
      // The key decides the e-mail; the "email" member inside the entry is written for readers and
      // ignored here.
      u.email = email;
      u.senha = texto_ou_vazio(x, "senha");
      u.nome = texto_ou_vazio(x, "nome");
      u.criado_em = texto_ou_vazio(x, "criado_em");
      const json::Valor* c = x.membro("confirmado");
      u.confirmado = c && c->booleano() && *c->booleano();
      usuarios[email] = std::move(u);
    }
  if (const json::Objeto* cs = v.membro("codigos") ? v.membro("codigos")->objeto() : nullptr)
    for (const auto& [email, x] : *cs) codigos[email] = Codigo{texto_ou_vazio(x, "valor"), texto_ou_vazio(x, "tipo")};
  acessos = textos_do_mapa(v.membro("acessos"));
  renovacoes = textos_do_mapa(v.membro("renovacoes"));
  renovacoes_usadas = textos_do_mapa(v.membro("renovacoes_usadas"));
  insights = textos_do_mapa(v.membro("insights"));
  if (const json::Objeto* ss = v.membro("semanas") ? v.membro("semanas")->objeto() : nullptr)
    for (const auto& [email, x] : *ss) semanas[email] = {numero_de(x, "usadas"), numero_de(x, "virada")};
  if (const json::Objeto* as = v.membro("ajustes") ? v.membro("ajustes")->objeto() : nullptr)
    for (const auto& [email, tipos] : *as)
      if (const json::Objeto* t = tipos.objeto())
        for (const auto& [tipo, x] : *t) ajustes[email][tipo] = {texto_ou_vazio(x, "dados"), numero_de(x, "em")};
  if (const json::Lista* adm = v.membro("admins") ? v.membro("admins")->lista() : nullptr)
    for (const auto& a : *adm)
      if (const std::string* t = a.texto()) admins.insert(*t);
  // Never lowers the counter, so new ids cannot repeat loaded or already issued ones. With 42 in
  // the file and 3 in memory the next id ends in 000043; a negative value counts as 0.
  contador = std::max<std::uint64_t>(contador, static_cast<std::uint64_t>(std::max<std::int64_t>(0, numero_de(v, "contador"))));
  // A missing seed reads as 0 and leaves the current one in place.
  if (const std::int64_t s = numero_de(v, "semente"); s != 0) semente = static_cast<std::uint64_t>(s);
  return {};
}

// Does nothing until guardar_contas_em has named a file. A failure is only reported on stderr and
// the request is still answered; since contas_gravadas stays unchanged, the next built-in answer
// tries again.
void ServidorDeTeste::Interno::guardar_contas() {
  if (!arquivo_das_contas) return;
  std::string agora = contas_em_json();
  if (agora == contas_gravadas) return;
  // The temporary file sits beside the target, for example contas.json.novo, so the rename stays
  // within one file system and replaces the old content in one step.
  const std::filesystem::path temporario = arquivo_das_contas->string() + ".novo";
  {
    std::ofstream f(temporario, std::ios::binary | std::ios::trunc);
    f << agora;
    // Flushing here brings out write errors such as a full disk, and also an open that failed,
    // while the previous file is still intact.
    if (!f.flush()) {
      std::fprintf(stderr, "[servidor] não consegui gravar as contas em %s\n", temporario.c_str());
      return;
    }
  }
  std::error_code erro;
  std::filesystem::rename(temporario, *arquivo_das_contas, erro);
  if (erro) {
    std::fprintf(stderr, "[servidor] não consegui gravar as contas em %s: %s\n", arquivo_das_contas->c_str(),
                 erro.message().c_str());
    return;
  }
  contas_gravadas = std::move(agora);
}

std::expected<void, std::string> ServidorDeTeste::guardar_contas_em(std::filesystem::path arquivo) {
  std::lock_guard t(interno_->m);
  std::error_code erro;
  // The error is not examined: if the directory cannot be created, the later attempts to save
  // report it.
  if (arquivo.has_parent_path()) std::filesystem::create_directories(arquivo.parent_path(), erro);
  std::string texto;
  // A missing or empty file is not an error; the server just starts without stored accounts.
  if (std::ifstream f{arquivo, std::ios::binary}) {
    std::stringstream todo;
    todo << f.rdbuf();
    texto = todo.str();
  }
  std::expected<void, std::string> lido;
  if (!texto.empty()) {
    lido = interno_->ler_contas(texto);
    if (!lido) {
      // Left as it is: a later write would replace what someone may still want to look at.
      return std::unexpected(fmt::format("as contas em {} não leem ({}); começo sem elas", arquivo.string(), lido.error()));
    }
  }
  // Keeps the text as read. If the accounts serialise differently, the next built-in answer
  // rewrites the file; nothing is written here.
  interno_->contas_gravadas = texto;
  interno_->arquivo_das_contas = std::move(arquivo);
  return {};
}

// The notes are dated with agora_s, so call definir_relogio first when a test needs a fixed date.
// Switching the mode off leaves the demonstration's notes in place.
void ServidorDeTeste::modo_de_demonstracao(bool sim) {
  std::lock_guard t(interno_->m);
  interno_->demonstrando = sim;
  if (sim) interno_->novidades = demonstracao::novidades(VOZELO_VERSAO, interno_->agora_s());
}
// The function is called with m held and must not call back into this server, or it would
// deadlock. It returns Unix seconds.
void ServidorDeTeste::definir_relogio(std::function<std::int64_t()> agora_s) {
  std::lock_guard t(interno_->m);
  interno_->agora_s = std::move(agora_s);
}
std::vector<TranscricaoRecebida> ServidorDeTeste::transcricoes() const {
  std::lock_guard t(interno_->m);
  return interno_->transcricoes;
}

namespace {

// Why a transcription form is not the one the program sends; nothing when it is.
std::optional<std::string> forma_invalida(const httplib::Request& req) {
  if (!req.is_multipart_form_data()) return "sem multipart";
  // The count is tested along with the names, so a repeated or additional part is refused.
  if (req.files.size() != 2 || !req.has_file("audio") || !req.has_file("meta")) return "partes erradas";
  const auto audio = req.get_file_value("audio");
  // File name, content type and the first four bytes have to agree, so a FLAC body sent as
  // vozelo.wav fails at the signature test.
  const bool wav = audio.filename == "vozelo.wav" && audio.content_type == "audio/wav";
  const bool flac = audio.filename == "vozelo.flac" && audio.content_type == "audio/flac";
  if (!wav && !flac) return "parte audio com nome ou tipo errado";
  if (wav && !audio.content.starts_with("RIFF")) return "wav que não começa com RIFF";
  if (flac && !audio.content.starts_with("fLaC")) return "flac que não começa com fLaC";
  const auto meta = req.get_file_value("meta");
  if (!meta.filename.empty() || !meta.content_type.empty()) return "parte meta com nome ou tipo";
  const auto v = json::ler(meta.content);
  if (!v || !v->objeto()) return "meta que não é um objeto";
  if (json::compacto(*v) != meta.content) return "meta que não é JSON compacto";
  // The order is part of the contract, and the index tests in the loop below depend on it;
  // inserting a key means renumbering them.
  static constexpr std::string_view chaves[] = {"instrucao", "limpar", "modelo_limpeza", "modelo_stt",
                                                "segundos", "teste", "vocabulario"};
  const auto& o = *v->objeto();
  if (o.size() != std::size(chaves)) return "meta com chaves a mais ou a menos";
  for (std::size_t i = 0; i < o.size(); ++i) {
    if (o[i].first != chaves[i]) return "meta com chaves fora de ordem";
    const auto& x = o[i].second;
    // Positions 0, 2, 3 and 6 are instrucao, modelo_limpeza, modelo_stt and vocabulario; 1 and 5
    // are limpar and teste. Position 4, segundos, may be a number or null.
    const bool texto = i == 0 || i == 2 || i == 3 || i == 6;
    const bool flag = i == 1 || i == 5;
    if (texto && !x.texto()) return "meta com texto errado em " + o[i].first;
    if (flag && !x.booleano()) return "meta com flag errada em " + o[i].first;
    if (i == 4 && !x.real() && !x.inteiro() && !x.e_nulo()) return "meta com segundos errados";
  }
  return std::nullopt;
}

// Assembles the bytes explicitly, so the result does not depend on the host's byte order; 80 BB 00
// 00 in hex gives 48000. The unsigned char casts prevent sign extension. The caller must ensure
// that i + 3 is within the text.
std::uint32_t le32(std::string_view s, std::size_t i) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + 3])) << 24;
}

// The length of a WAV (its "fmt " byte rate and "data" size) or a FLAC (STREAMINFO's rate and sample
// count); nothing when the header does not say.
std::optional<double> segundos_do_audio(std::string_view a) {
  if (a.starts_with("RIFF") && a.size() >= 12) {
    std::uint32_t por_segundo = 0;
    // Chunks start at byte 12, after "RIFF", the total size and the form type. The condition
    // guarantees that the 8-byte chunk header can be read.
    for (std::size_t i = 12; i + 8 <= a.size();) {
      const std::string_view id = a.substr(i, 4);
      const std::uint32_t tamanho = le32(a, i + 4);
      // The byte rate lies 8 bytes into the chunk's data, hence 16 from the chunk start and 20
      // bytes needed in all.
      if (id == "fmt " && i + 20 <= a.size()) por_segundo = le32(a, i + 16);
      // Uses the size the header declares, not the bytes present: 96000 at 32000 bytes per second
      // is 3 seconds. A data chunk that comes before the format gives nothing.
      if (id == "data") return por_segundo ? std::optional(static_cast<double>(tamanho) / por_segundo) : std::nullopt;
      // Chunks are padded to an even length, so one of 5 bytes advances by 8 + 5 + 1 = 14.
      i += 8 + static_cast<std::size_t>(tamanho) + (tamanho & 1u);
    }
    return std::nullopt;
  }
  // STREAMINFO data begins after the 4-byte signature and a 4-byte block header. The last byte
  // read is b(17), so 18 bytes of it are enough.
  if (a.starts_with("fLaC") && a.size() >= 8 + 18) {
    const auto b = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(a[8 + i])); };
    // The rate takes 20 bits: bytes 03 E8 and a high nibble of 0 give 12288 + 3712 = 16000. The
    // sample count takes the next 36 bits, starting in the low nibble of b(13).
    const std::uint64_t taxa = b(10) << 12 | b(11) << 4 | b(12) >> 4;
    const std::uint64_t amostras = (b(13) & 0x0f) << 32 | b(14) << 24 | b(15) << 16 | b(16) << 8 | b(17);
    if (taxa) return static_cast<double>(amostras) / static_cast<double>(taxa);
  }
  return std::nullopt;
}

std::string ditado_de_demonstracao(std::string_view audio) {
  const auto s = segundos_do_audio(audio);
  if (!s) return "ditado de demonstração: áudio de duração desconhecida";
  std::string n = fmt::format("{:.1f}", *s);
  // Portuguese decimal comma: 3 seconds reads "3,0 segundos".
  std::replace(n.begin(), n.end(), '.', ',');
  return "ditado de demonstração: " + n + " segundos de áudio";
}

}  // namespace

void ServidorDeTeste::Interno::transcrever(const httplib::Request& req, httplib::Response& res,
                                          const std::string& email) {
  // A refused form is neither recorded nor charged, and it does not use up a scripted text.
  if (auto motivo = forma_invalida(req))
    return responder(res, 400, fmt::format(R"({{"erro":{}}})", json::literal("multipart inválido: " + *motivo)));
  TranscricaoRecebida r;
  r.idem = req.get_header_value("x-idem");
  // Left unset when the header is absent, so a test can tell that apart from an empty value;
  // x-idem simply reads as empty.
  if (req.has_header("x-retry")) r.retry = req.get_header_value("x-retry");
  const auto audio = req.get_file_value("audio");
  r.nome_arquivo = audio.filename;
  r.tipo = audio.content_type;
  r.audio = audio.content;
  r.meta = req.get_file_value("meta").content;
  transcricoes.push_back(std::move(r));
  std::string texto = "texto de teste";
  // A text set by a test takes precedence even in the demonstration; the description of the audio
  // is used only when none is waiting.
  if (demonstrando && transcricoes_programadas.empty()) texto = ditado_de_demonstracao(audio.content);
  if (!transcricoes_programadas.empty()) {
    texto = std::move(transcricoes_programadas.front());
    transcricoes_programadas.pop_front();
  }
  std::size_t palavras = 0;
  bool em_palavra = false;
  for (const char c : texto) {
    const bool espaco = c == ' ' || c == '\n' || c == '\t';
    // Counts the start of each run of non-blank characters, so "texto de teste" is 3 and doubled
    // or trailing spaces add nothing.
    if (!espaco && !em_palavra) ++palavras;
    em_palavra = !espaco;
  }
  // The words are charged before the quota is rendered, so the answer already includes them: in
  // the demonstration 10 used plus 3 spoken reports 13.
  const std::string da_conta = cota_de(email, static_cast<std::int64_t>(palavras));
  responder(res, 200, fmt::format(R"({{"texto":{},"cru":{},"palavras":{},"cota":{},"limpeza_falhou":false}})",
                                  json::literal(texto), json::literal(texto), palavras, da_conta));
}

}  // namespace vozelo::teste
