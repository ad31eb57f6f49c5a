// What the dictation keeps for the whole run besides `AppState`'s flags and stores: the platform
// facilities it drives, the backend operations (injected, so tests script them), how its work is started
// (each completion on a thread of its own, media calls on the pool for blocking work, the level loop), the
// paste lock and the saved clipboard text, the recoveries in flight and the dictation number
// that tells a late media pause its key was already released. `AppState::ditado` holds one; null in a
// host without a dictation.
//
// Threads: the facilities and functions follow their own contracts; the paste state is guarded by its lock,
// the recoveries by theirs, the number is atomic. `LinhasDoDitado` joins every thread it started when it
// goes (the state is destroyed only after them).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "audio/canal_audio.hpp"
#include "base/chave_unica.hpp"
#include "conta/conta.hpp"
#include "nuvem/cota.hpp"
#include "audio/transcricao.hpp"
#include "plataforma/area_de_transferencia.hpp"
#include "plataforma/flac.hpp"
#include "plataforma/injetor_de_teclas.hpp"
#include "plataforma/janela_em_foco.hpp"
#include "plataforma/midia.hpp"
#include "plataforma/nomes_dos_programas.hpp"

namespace vozelo::ditado {

using Transcrever = std::function<std::expected<audio::Resultado, audio::ErroDeTranscricao>(
    std::string_view token, audio::PedidoDeTranscricao pedido)>;
using Executar = std::function<void(std::function<void()>)>;

// Threads of the dictation's own: one per completion (so none waits behind another), the one writer of
// the pending pairs (started with this object, so no dictation pays for its start; a pair waits only behind
// the pairs before it) and the level loop of the recording in progress. Any thread; the destructor runs the
// queued writes, stops the level loop and joins everything; the end of the program waits for the others
// only a bounded time (`aguardar`).
class LinhasDoDitado {
 public:
  LinhasDoDitado();
  ~LinhasDoDitado();
  LinhasDoDitado(const LinhasDoDitado&) = delete;
  LinhasDoDitado& operator=(const LinhasDoDitado&) = delete;

  // Starts `tarefa` on a new thread; threads that have ended are joined first. Throws what std::thread throws.
  void lancar(std::function<void()> tarefa);
  // Queues `escrita` for the writer thread.
  void escrever(std::function<void()> escrita);
  // Stops and joins the previous level loop, then starts this one.
  void trocar_nivel(std::function<void(std::stop_token)> laco);
  // Waits at most `limite` until every thread `lancar` started has ended and every queued write has run;
  // true when all have.
  bool aguardar(std::chrono::milliseconds limite);
  // The writes queued or under way.
  std::size_t escritas_por_fazer();
  // Waits at most `limite` until every queued write has run (the completions aside); true when all have.
  bool aguardar_escritas(std::chrono::milliseconds limite);

 private:
  struct Linha {
    std::shared_ptr<std::atomic<bool>> terminou = std::make_shared<std::atomic<bool>>(false);
    std::jthread linha;
  };
  void laco_do_escritor();

  std::mutex trava_;
  std::condition_variable mudou_;  // a thread of `linhas_` has ended, or the writes changed
  std::list<Linha> linhas_;
  std::deque<std::function<void()>> escritas_;
  bool escrevendo_ = false;
  bool parar_escritor_ = false;
  std::mutex trava_do_nivel_;
  std::jthread nivel_;
  std::jthread escritor_;  // last: it starts once the rest is in place
};

// The paste lock and what a pending restore will write back.
struct EstadoDaColagem {
  std::mutex trava;
  std::optional<plataforma::ConteudoDaArea> do_usuario;  // the user's clipboard content, when one was saved
  plataforma::IdDeJanela alvo = 0;  // the window the pending restore waits on to have asked
  bool restauro_pendente = false;
  std::uint64_t geracao = 0;  // of the latest restore scheduled; only that one writes
  // The user's PRIMARY text, when a paste into the xterm family took it, and the selection the latest
  // keystroke pasted from (the restore waits for that one to be asked for).
  std::optional<std::string> primaria_do_usuario;
  plataforma::SelecaoDeColar selecao_colada = plataforma::SelecaoDeColar::area;
  // The latest keystroke sent (counted from 1), its target and the selection it pastes, whether or not a
  // restore follows it: what the completion asks about to know whether its text was taken.
  std::uint64_t colagens = 0;
  plataforma::IdDeJanela alvo_da_colagem = 0;
  plataforma::SelecaoDeColar selecao_da_colagem = plataforma::SelecaoDeColar::area;
  bool saindo = false;  // the program is ending: no restore is left to run
};

// What the paste keystroke must not go out with: the modifier keys of the dictation and mode-switch
// combinations, and whether the dictation combination is held now as the hotkey (a next dictation).
struct TeclasDoAtalho {
  std::vector<std::uint32_t> modificadores;
  bool segurado = false;
};

// Always held by a `shared_ptr` (delayed restores keep it alive until they have run).
struct ServicosDoDitado : std::enable_shared_from_this<ServicosDoDitado> {
  std::shared_ptr<plataforma::JanelaEmFoco> foco;
  std::shared_ptr<plataforma::InjetorDeTeclas> injetor;
  std::shared_ptr<plataforma::AreaDeTransferencia> area_de_transferencia;
  std::shared_ptr<plataforma::SessoesDeMidia> midia;
  std::function<TeclasDoAtalho()> teclas_do_atalho;  // empty: nothing to wait for
  // Whether a text field of one of the program's windows has the focus (main loop asked, bounded wait);
  // empty: unknown, taken as yes.
  std::function<bool()> campo_nosso_em_foco;
  std::optional<audio::CanalAudio> canal;  // none: no audio (every start fails)
  std::uint64_t meu_pid = 0;

  // Waits, at most the given time, until a stopped microphone test has let the microphone go.
  std::function<void(std::chrono::milliseconds)> esperar_teste_soltar;
  // The access token, or why there is none (a renewal put off keeps the session); empty: signed out.
  std::function<std::expected<std::string, conta::SemToken>()> token_valido;
  Transcrever transcrever;
  // The transcription refused this token as a session the server no longer knows: the account signs out
  // (unless it has moved on from that token) and the panel asks for a sign-in. Empty: nothing.
  std::function<void(std::string_view token)> sessao_desconhecida;
  std::function<void(const std::optional<nuvem::Cota>&)> publicar_cota;
  std::shared_ptr<plataforma::CodificadorFlac> flac;
  std::function<std::string()> nova_chave = [] { return base::chave_unica(); };

  Executar lancar_conclusao;                                   // empty: run inline
  Executar lancar_escrita;  // the pending pair beside its upload; empty: run inline
  Executar bloqueante;                                         // empty: run inline
  std::function<void(std::function<void(std::stop_token)>)> lancar_nivel;  // empty: no level loop
  std::function<void()> mostrar_barra;                         // empty: no bar (a host without windows)
  // The bar's page is about to be sent what it paints: its paint is timed from here. Empty: no bar.
  std::function<void()> barra_vai_pintar;

  EstadoDaColagem colagem;
  std::mutex trava_de_recuperacao;
  std::set<std::string> recuperando;  // ids whose recovery runs
  // Ids of the pending pairs whose dictation has not stored its outcome yet (on their way to disk, or
  // waiting for the upload's answer): no entry names them, and clearing the history must leave them.
  std::mutex trava_dos_pares;
  std::set<std::string> pares_sem_desfecho;
  std::atomic<std::uint64_t> numero_do_ditado{0};
  // The audio thread did not answer the exit's stop in time (the audio server stopped in the middle of an
  // open): its thread and those waiting on it are not to be joined.
  std::atomic<bool> audio_preso{false};

  // Declared last: its threads end before the rest goes.
  std::unique_ptr<LinhasDoDitado> linhas;
};

}  // namespace vozelo::ditado
