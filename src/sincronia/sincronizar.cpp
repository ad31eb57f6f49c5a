/*
 * Carries out one synchronisation run and keeps runs from overlapping. A run fetches the account's
 * rows, decides per kind between download, upload and nothing, and collects the resulting marks in
 * memory. It then writes those marks in one go, merges the usage statistics, and reloads the
 * stores if a file or the statistics changed. A failure in one step is logged and the later steps
 * still go on. The scheduler at the end turns requests that arrive during a run into a single
 * further round on the same task.
 */
#include "sincronia/sincronizar.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "base/arquivo.hpp"
#include "base/utf8.hpp"
#include "conta/conta.hpp"
#include "conta/token.hpp"
#include "estatisticas/comandos.hpp"
#include "estatisticas/mescla.hpp"
#include "lib/diario.hpp"
#include "lib/loja.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/lojas_sincronizadas.hpp"
#include "sincronia/decisao.hpp"
#include "sincronia/rpc.hpp"

std::expected<vozelo::sincronia::Remoto, std::string> vozelo::base::json::Conversor<vozelo::sincronia::Remoto>::ler(
    const Valor& v) {
  // An array is refused here, so only the key check of `exigir_chaves` comes into play, not the
  // minimum of 3 values.
  if (!v.objeto()) return std::unexpected(tipo_invalido(v, "um objeto"));
  if (auto ok = vozelo::lib::exigir_chaves(v, {"tipo", "dados", "em"}, 3); !ok)
    return std::unexpected(std::move(ok.error()));
  return ler_registro<vozelo::sincronia::Remoto>(v);
}

namespace vozelo::sincronia {
namespace {

namespace json = base::json;
using nucleo::AppState;

// What the exchange needs of one kind: its name, its file and its check (a value read as the store reads it),
// from the store's declaration; its store's commit mutex, from the state's binding.
struct Tipo {
  explicit Tipo(const nucleo::LojaSincronizada& loja)
      : nome(loja.declaracao.sincronia.value().tipo), arquivo(loja.declaracao.nome_do_arquivo),
        conferir(loja.declaracao.sincronia.value().conferir), trava(loja.trava) {}
  std::string_view nome;
  std::string_view arquivo;
  std::expected<void, std::string> (*conferir)(const json::Valor&);
  base::TravaOrdenada& (*trava)(nucleo::AppState&);
};

// The file as read, a byte-order mark included (it counts in the fingerprint); none when it cannot be read
// or is not UTF-8.
std::optional<std::string> ler_local(const std::filesystem::path& pasta, std::string_view arquivo) {
  auto conteudo = base::ler_arquivo(pasta / arquivo);
  if (!conteudo || !base::utf8_valido(*conteudo)) return std::nullopt;
  return std::move(*conteudo);
}

// Reads the marks from disk at each call, so a mark changed since the run began is seen. `trocar`
// calls this while holding the kind's commit mutex, so the marks lock comes second; taking the two
// in the opposite order elsewhere could deadlock.
std::optional<lib::Marca> marca_atual(const std::filesystem::path& pasta, std::string_view tipo) {
  std::lock_guard t(lib::trava_de_marcas());
  const lib::Marcas marcas = lib::carregar_marcas(pasta);
  auto it = marcas.find(tipo);
  if (it == marcas.end()) return std::nullopt;
  return it->second;
}

// State of one run. Token and user are copies, so every request and mark of the run belongs to the
// same account even if the session changes meanwhile.
class Rodada {
 public:
  Rodada(conta::Conta& conta, nucleo::AppState& estado, std::string token, std::string usuario)
      : conta_(conta), estado_(estado), pasta_(estado.pasta_de_dados), token_(std::move(token)),
        usuario_(std::move(usuario)) {}

  // The marks are saved before the statistics request, so transfers already made are recorded
  // whatever happens there. The reload comes last because both the exchange and the merge can set
  // `mudou_`.
  void rodar() {
    trocar_ajustes();
    guardar_marcas();
    mesclar_insights();
    if (mudou_) recarregar();
  }

 private:
  void log(const std::string& linha) { conta_.registrar(linha); }
  std::string de_fora(std::string_view t) { return lib::texto_de_fora(t); }

  void trocar_ajustes() {
    auto resposta = rpc_sincronia(conta_.backend(), token_, "meus_ajustes", json::Valor(json::Objeto{}));
    std::expected<std::vector<Remoto>, std::string> linhas =
        resposta ? json::Conversor<std::vector<Remoto>>::ler(*resposta)
                 : std::expected<std::vector<Remoto>, std::string>(std::unexpected(std::move(resposta.error())));
    if (!linhas) {
      log(fmt::format("[sincronia] nao li os ajustes da conta, sigo pros insights: {}", de_fora(linhas.error())));
      return;
    }
    for (const nucleo::LojaSincronizada& loja : nucleo::lojas_sincronizadas()) {
      const Tipo tipo(loja);
      // The first row of a kind wins if the reply repeats it, and rows of kinds without a store
      // here are ignored.
      const auto linha = std::find_if(linhas->begin(), linhas->end(), [&](const Remoto& r) { return r.tipo == tipo.nome; });
      trocar(tipo, linha == linhas->end() ? nullptr : &*linha);
    }
  }

  // Decides for one kind and acts on it. A null `linha` means the account has no copy. A download
  // stays inside the locked block, while an upload waits until the mutex is released, because it
  // blocks on a request.
  void trocar(const Tipo& tipo, const Remoto* linha) {
    std::optional<std::string> local;
    std::optional<lib::Marca> marca;
    DecisaoNaConta d;
    {
      std::lock_guard gravacao(tipo.trava(estado_));
      local = ler_local(pasta_, tipo.arquivo);
      marca = marca_atual(pasta_, tipo.nome);
      d = decidir_na_conta(local, marca, linha ? std::optional(linha->em) : std::nullopt, usuario_);
      // Recorded before any transfer: a successful download or upload replaces this entry, a
      // failed one leaves it standing.
      if (d.marca_nova) novas_[std::string(tipo.nome)] = *d.marca_nova;
      if (d.decisao == Decisao::descer && linha) return descer(tipo, *linha);
    }
    if (d.decisao == Decisao::subir && local) subir(tipo, *local, marca);
  }

  // Under the kind's commit mutex.
  void descer(const Tipo& tipo, const Remoto& linha) {
    // Checked before the write, so unreadable account data leaves the local file as it was.
    if (auto ok = tipo.conferir(linha.dados); !ok) {
      log(fmt::format("[sincronia] {} da conta veio ilegivel: {}", tipo.nome, de_fora(ok.error())));
      return;
    }
    const std::string texto = json::bonito(em_ordem_de_bytes(linha.dados));
    if (auto gravado = lib::gravar_arquivo_de_dados(pasta_, tipo.arquivo, texto); !gravado) {
      log(fmt::format("[sincronia] nao gravei {}: {}", tipo.nome, gravado.error()));
      return;
    }
    // The fingerprint is taken from the very string handed to the write, so an untouched file
    // gives the same fingerprint when it is read in a later run.
    novas_[std::string(tipo.nome)] = lib::Marca{impressao(texto), linha.em, conta_.agora_em_segundos(), usuario_};
    mudou_ = true;
    log(fmt::format("[sincronia] desci {} da conta", tipo.nome));
  }

  // Works on the text read under the mutex, not on the file as it is now. A save made during the
  // request is therefore not part of the upload, and the mark describes only what was sent.
  void subir(const Tipo& tipo, const std::string& local, const std::optional<lib::Marca>& marca) {
    // The byte-order mark is dropped for parsing only; the fingerprint below covers `local` with
    // it, as `ler_local` returns it.
    auto valor = json::ler(base::sem_bom(local));
    std::expected<void, std::string> conferido =
        valor ? tipo.conferir(*valor) : std::expected<void, std::string>(std::unexpected(valor.error()));
    if (!conferido) {
      log(fmt::format("[sincronia] {} local nao e json valido, nao subi: {}", tipo.nome, conferido.error()));
      return;
    }
    json::Valor corpo{json::Objeto{}};
    corpo.por("p_dados", std::move(*valor)).por("p_tipo", std::string(tipo.nome));
    auto resposta = rpc_sincronia(conta_.backend(), token_, "salvar_ajuste", corpo);
    std::optional<std::int64_t> carimbo;
    if (resposta) {
      // Only an integer reply confirms the upload. Anything else, such as the null of an
      // unparsable body, becomes an error, so the branch below can read `resposta.error()` in both
      // cases.
      if (const json::Inteiro* i = resposta->inteiro()) carimbo = i->como_i64();
      if (!carimbo)
        resposta = std::unexpected(fmt::format("salvar_ajuste nao devolveu carimbo: {}", json::compacto(*resposta)));
    }
    if (!carimbo) {
      log(fmt::format("[sincronia] nao subi {}: {}", tipo.nome, de_fora(resposta.error())));
      return;
    }
    // Keeps the local save time read before the upload, or 0 without a mark; `guardar_marcas`
    // raises it if the file holds a later one.
    novas_[std::string(tipo.nome)] = lib::Marca{impressao(local), *carimbo, marca ? marca->local_em : 0, usuario_};
    log(fmt::format("[sincronia] subi {}", tipo.nome));
  }

  // Read-merge-write: a local save made during the run keeps its time.
  void guardar_marcas() {
    std::lock_guard t(lib::trava_de_marcas());
    lib::Marcas marcas = lib::carregar_marcas(pasta_);
    for (auto& [tipo, nova] : novas_) {
      lib::Marca& m = marcas[tipo];
      // If the run noted 100 and a save during the upload stored 140, the maximum keeps 140, while
      // fingerprint and account time come from the run.
      nova.local_em = std::max(nova.local_em, m.local_em);
      m = nova;
    }
    if (auto gravado = lib::gravar_marcas(pasta_, marcas); !gravado)
      log(fmt::format("[sincronia] nao guardei as marcas: {}", gravado.error()));
  }

  void mesclar_insights() {
    auto resposta = rpc_sincronia(conta_.backend(), token_, "meus_insights", json::Valor(json::Objeto{}));
    std::expected<estatisticas::Estatisticas, std::string> da_conta =
        resposta ? json::Conversor<estatisticas::Estatisticas>::ler(*resposta)
                 : std::expected<estatisticas::Estatisticas, std::string>(std::unexpected(std::move(resposta.error())));
    if (!da_conta) {
      log(fmt::format("[sincronia] insights ficaram no cache: {}", de_fora(da_conta.error())));
      return;
    }
    // The file is written under the lock, as a counted dictation writes it, so file and memory agree.
    std::vector<std::string> linhas;
    const bool mesclou = estado_.estatisticas.com([&](estatisticas::Estatisticas& maquina) {
      auto mesclado = mesclar_estatisticas(maquina, *da_conta);
      if (!mesclado) {
        linhas.push_back(fmt::format("[sincronia] insights: a conta diz {} ditados e a maquina tem {}, mantive a maquina",
                                     da_conta->ditados, maquina.ditados));
        return false;
      }
      // Built before the assignment below, which overwrites the machine's old count and moves the
      // merged value away.
      linhas.push_back(
          fmt::format("[sincronia] insights da conta: {} ditados (a maquina tinha {})", mesclado->ditados, maquina.ditados));
      maquina = std::move(*mesclado);
      if (auto gravado = estatisticas::gravar_estatisticas(pasta_, maquina); !gravado)
        linhas.push_back(fmt::format("[sincronia] nao guardei o cache dos insights: {}", gravado.error()));
      // True even when the write failed: the value in memory has changed, so the windows still
      // need the event.
      return true;
    });
    for (const auto& l : linhas) log(l);
    if (mesclou) mudou_ = true;
  }

  // Reloads every synchronised store, not just the changed one, and emits afterwards, so a window
  // that reacts by reading finds the new values.
  void recarregar() {
    for (const nucleo::LojaSincronizada& loja : nucleo::lojas_sincronizadas()) loja.recarregar(estado_);
    conta_.emitir("vozelo:sincronizou", json::Valor());
  }

  conta::Conta& conta_;
  nucleo::AppState& estado_;
  const std::filesystem::path pasta_;
  const std::string token_;
  const std::string usuario_;
  // Marks waiting for `guardar_marcas`, by kind; kinds without an entry keep what the file says.
  std::map<std::string, lib::Marca> novas_;
  bool mudou_ = false;
};

}  // namespace

void sincronizar_ajustes(conta::Conta& conta, nucleo::AppState& estado) {
  const auto token = conta::token_valido(conta);
  if (!token) return;
  // The account the token belongs to; a sign-in that replaced it meanwhile starts a run of its own.
  const auto sessao = conta.sessao();
  if (!sessao || sessao->access_token != *token) return;
  Rodada(conta, estado, *token, sessao->user_id).rodar();
}

// Three requests during a run set the same flag three times and so lead to one more round.
void Sincronia::pedir() {
  {
    std::lock_guard t(trava_);
    if (rodando_) {
      de_novo_ = true;
      return;
    }
    rodando_ = true;
  }
  // The captured pointer keeps the object alive until the task ends, which requires that a
  // `shared_ptr` already owns it.
  tarefas_.lancar([eu = shared_from_this()] { eu->rodar(); });
}

void Sincronia::rodar() {
  for (;;) {
    // An exception that left the loop would leave `rodando_` true, and later requests would then
    // never start a run.
    try {
      rodada_();
    } catch (const std::exception& e) {
      lib::escrever_no_diario(fmt::format("[sincronia] a rodada falhou: {}", e.what()));
    } catch (...) {
      lib::escrever_no_diario("[sincronia] a rodada falhou");
    }
    // Testing `de_novo_` and clearing `rodando_` under one lock means a request either gets
    // another round here or launches a new task.
    std::lock_guard t(trava_);
    if (!de_novo_) {
      rodando_ = false;
      return;
    }
    de_novo_ = false;
  }
}

}  // namespace vozelo::sincronia
