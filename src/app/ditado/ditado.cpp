/*
 * Carries a dictation from its start to the hand-over of the recording. `iniciar_ditado` claims
 * `em_ditado`, notes the target window, opens the microphone and starts the level meter;
 * `soltar_ditado` clears the flag, stops the recording and passes it with that window to
 * `concluir_ditado`. `em_ditado` covers only the recording, while `ditados_em_curso` stays raised
 * until the completion ends, so a new dictation may begin while an earlier one is being
 * transcribed. Progress and failures reach the pages as "vozelo:estado" events.
 */
#include "app/ditado/ditado.hpp"

#include <fmt/format.h>

#include "app/ditado/colagem.hpp"
#include "app/ditado/conclusao.hpp"
#include "app/ditado/midia.hpp"
#include "app/ditado/servicos.hpp"
#include "audio/teste_microfone.hpp"
#include "automatico/lugar.hpp"
#include "automatico/mapa.hpp"
#include "base/unicode.hpp"
#include "estilos/estilo.hpp"
#include "foco/foco.hpp"
#include "app/aplicar_config.hpp"
#include "lib/diario.hpp"
#include "lib/sons.hpp"

namespace vozelo::ditado {
namespace json = base::json;

void emitir_estado(app::Aplicativo& app, const EstadoDoDitado& estado) {
  app::emitir(app, "vozelo:estado", json::para_valor(estado));
}

// A clock set before 1970 gives a negative number, which the unsigned cast would turn into a huge
// one; it becomes 0. Otherwise the division rounds down: 1999 ms is 1 s.
std::uint64_t segundos_agora(const app::Aplicativo& app) {
  const std::int64_t ms = app.relogio.unix_ms();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms / 1000);
}

namespace {

// One dictation counted in `ditados_em_curso` from its release to the end of its completion, wherever that
// ends (a drop, a failure to hand it over, or the completion task itself).
class DitadoEmCurso {
 public:
  // Does not raise the counter: it takes over the count `iniciar_ditado` has already added.
  // Copying is forbidden because a second object would subtract the same count again.
  explicit DitadoEmCurso(app::AppState& e) : e_(e) {}
  DitadoEmCurso(const DitadoEmCurso&) = delete;
  DitadoEmCurso& operator=(const DitadoEmCurso&) = delete;
  ~DitadoEmCurso() { e_.ditados_em_curso.fetch_sub(1); }

 private:
  app::AppState& e_;
};

// Without a launcher the function runs right here, so the caller waits for it and receives its
// exceptions.
void executar(const Executar& onde, std::function<void()> f) {
  if (onde)
    onde(std::move(f));
  else
    f();
}

// Settings taken in one read at the start, so a change made meanwhile does not mix old and new
// values within this start.
struct CopiaDoInicio {
  bool barra = false;
  bool som = false;
  bool pausar = false;
  std::string microfone;
};

}  // namespace

void iniciar_ditado(app::Aplicativo& app) {
  app::AppState* e = app.ler_estado();
  if (!e || !e->ditado) return;
  ServicosDoDitado& s = *e->ditado;
  // Test and set are one step, so of two starts at once only one goes on, and the other leaves
  // before touching the counter.
  if (e->em_ditado.exchange(true)) return;
  e->ditados_em_curso.fetch_add(1);
  const std::uint64_t numero = ++s.numero_do_ditado;

  const CopiaDoInicio c = e->config.com([](const lib::Config& k) {
    return CopiaDoInicio{k.barra_ligada, k.som_ligado, k.pausar_musica, k.microfone};
  });

  // A running microphone test ends when it sees its flag cleared; the recording must not start before it
  // has stopped its own, or its stop would end this one (D15).
  if (e->teste_microfone_ativo.exchange(false) && s.esperar_teste_soltar) s.esperar_teste_soltar(kEsperaDoTeste);

  plataforma::IdDeJanela alvo = s.foco ? s.foco->ativa() : 0;
  if (s.foco && foco::e_menu_iniciar(*s.foco, alvo)) {
    lib::escrever_no_diario("[ditado] menu Iniciar em foco: fechando com Esc antes de gravar");
    // Closing the menu moves the focus, so after a pause the active window is read again. If Esc
    // could not be sent, the target stays as first read.
    if (tocar_esc(s)) {
      app.relogio.esperar(kEsperaDoMenuIniciar);
      alvo = s.foco->ativa();
    }
  }
  e->janela_alvo.trocar(alvo);

  auto [exe, titulo] = s.foco ? foco::app_da_janela(*s.foco, alvo) : std::pair<std::string, std::string>{};
  const automatico::Lugar lugar{base::minusculas(exe), std::move(titulo)};
  e->ultimo_app.trocar(lugar);

  if (e->config.com([](const lib::Config& k) { return k.modo_automatico; })) {
    const auto rotulo = automatico::rotulo_do_lugar(lugar, e->mapa_automatico, e->estilos);
    const json::Valor carga =
        rotulo ? json::para_valor(ModoDoDitado{automatico::nome_do_lugar(lugar), *rotulo}) : json::Valor();
    app::emitir(app, "vozelo:modo-do-ditado", carga);
  }

  const bool principal = e->janela_principal_focada.load();
  const bool dentro = principal || (s.foco && foco::janela_e_nossa(*s.foco, alvo));
  // Inside means that the main window reports focus or that the target belongs to this program;
  // either one is enough.
  e->fora_do_app.store(!dentro);
  const bool liberado = app::ditado_liberado(*e);
  lib::escrever_no_diario(fmt::format("[ditado] inicio: foco {} principal_focada={} dentro={} liberado={}",
                                      s.foco ? foco::descrever_janela(*s.foco, alvo, s.meu_pid) : "nenhuma",
                                      principal, dentro, liberado));

  // Shown first: the window maps and its page wakes while the device opens; a device that fails to open
  // turns the bar to its error.
  if (c.barra && liberado && s.mostrar_barra) s.mostrar_barra();
  auto aberto = s.canal ? audio::iniciar_gravacao(*s.canal, c.microfone)
                        : std::expected<void, std::string>(std::unexpected("sem audio neste programa"));
  if (!aberto) {
    // Whoever clears the flag gives the count back. If `soltar_ditado` cleared it while the device
    // was opening, its `DitadoEmCurso` already owns the count, and subtracting here too would take
    // it twice.
    if (e->em_ditado.exchange(false)) e->ditados_em_curso.fetch_sub(1);
    e->travado.store(false);
    emitir_estado(app, {Estado::erro, std::nullopt, fmt::format("microfone: {}", aberto.error()), std::nullopt, false});
    return;
  }
  if (c.som) lib::som_abrir(app.tocador.get());
  // Only reached once the microphone is open, so a failed start does not pause the user's music.
  if (c.pausar && s.midia)
    executar(s.bloqueante, [&s, e, numero] { tarefa_pausar_midia(s, e->musica_pausada, e->em_ditado, numero); });
  emitir_estado(app, {Estado::gravando, std::nullopt, std::nullopt, std::nullopt, e->travado.load()});
  if (s.lancar_nivel) {
    try {
      // The channel is copied into the loop; dereferencing it is valid because a null `s.canal`
      // has already returned with an error above.
      s.lancar_nivel([&app, e, canal = *s.canal](std::stop_token parada) {
        audio::laco_nivel(
            canal, e->em_ditado,
            [&app](lib::Evento evento, const json::Valor& dados) { app::emitir(app, evento, dados); },
            audio::dormir_de_verdade, parada);
      });
    } catch (const std::exception& x) {
      // The dictation does not depend on its level meter.
      lib::escrever_no_diario(fmt::format("[ditado] sem medidor de nivel: {}", x.what()));
    }
  }
}

void soltar_ditado(app::Aplicativo& app) {
  app::AppState* e = app.ler_estado();
  if (!e || !e->ditado) return;
  ServicosDoDitado& s = *e->ditado;
  const bool travado_na_soltura = e->travado.exchange(false);
  // Copied before `em_ditado` is cleared: from then on a new start may replace `janela_alvo`, and
  // this text would go to the wrong window.
  const plataforma::IdDeJanela alvo = e->janela_alvo.copia();
  if (!e->em_ditado.exchange(false)) return;
  // From here each way out, early returns included, gives the count back. It is shared because
  // `std::function` needs a copyable callable; the recording below is wrapped for the same reason.
  auto em_curso = std::make_shared<DitadoEmCurso>(*e);
  if (e->musica_pausada.exchange(false) && s.midia) executar(s.bloqueante, [&s] { retomar_midia(*s.midia); });
  const bool som = e->config.com([](const lib::Config& k) { return k.som_ligado; });

  auto gravacao = s.canal ? audio::parar_gravacao(*s.canal)
                          : std::expected<audio::Gravacao, std::string>(std::unexpected("sem audio neste programa"));
  if (!gravacao) {
    emitir_estado(app, {Estado::erro, std::nullopt, fmt::format("audio: {}", gravacao.error()), std::nullopt, false});
    return;
  }
  if (som) lib::som_fechar(app.tocador.get());
  // Too short or silent: the default state goes out and nothing is transcribed.
  if (gravacao->segundos < kMenorGravacao || gravacao->silencio) {
    emitir_estado(app, {});
    return;
  }
  emitir_estado(app, {Estado::transcrevendo, std::nullopt, std::nullopt, std::nullopt, false});
  auto tarefa = [&app, g = std::make_shared<audio::Gravacao>(std::move(*gravacao)), travado_na_soltura, alvo,
                 em_curso = std::move(em_curso)] { concluir_ditado(app, std::move(*g), travado_na_soltura, alvo); };
  try {
    // The task owns the last reference to the count, so a launch that throws releases it along
    // with the task.
    executar(s.lancar_conclusao, std::move(tarefa));
  } catch (const std::exception& x) {
    emitir_estado(app, {Estado::erro, std::nullopt, fmt::format("não consegui transcrever: {}", x.what()),
                        std::nullopt, false});
  }
}

bool ditado_em_curso(const app::AppState& e) {
  if (e.em_ditado.load() || e.ditados_em_curso.load() > 0) return true;
  if (!e.ditado) return false;
  // Held across a paste's keystrokes: whoever holds it is pasting.
  std::unique_lock t(e.ditado->colagem.trava, std::try_to_lock);
  // The order matters: a failed `try_to_lock` already means a paste is under way, and
  // `restauro_pendente` is read only with the lock held. Trying instead of waiting keeps the
  // caller from blocking.
  return !t.owns_lock() || e.ditado->colagem.restauro_pendente;
}

void trocar_modo_por_atalho(app::Aplicativo& app) {
  app::AppState* e = app.ler_estado();
  if (!e) return;
  const std::vector<std::string> ciclo = e->estilos.com([](const std::vector<estilos::Estilo>& lista) {
    std::vector<std::string> ids;
    for (const auto& est : lista)
      if (est.id != "cru") ids.push_back(est.id);
    return ids;
  });
  if (ciclo.size() < 2) return;
  lib::Config nova = e->config.copia();
  const auto it = std::ranges::find(ciclo, nova.modo);
  // Steps to the next style and wraps round: with a, b and c, b gives c and c gives a. A mode
  // outside the cycle, such as "cru", gives the first. `end()` is tested first because it has no
  // next element.
  const std::string proxima = it == ciclo.end() || std::next(it) == ciclo.end() ? ciclo.front() : *std::next(it);
  nova.modo = proxima;
  if (auto aplicado = app::aplicar_config(app, *e, std::move(nova)); !aplicado) {
    lib::escrever_no_diario(fmt::format("[modo] atalho nao conseguiu trocar: {}", aplicado.error()));
    return;
  }
  const std::string rotulo = e->estilos.com([&](const std::vector<estilos::Estilo>& lista) {
    for (const auto& est : lista)
      if (est.id == proxima) return est.nome;
    // The list is read a second time, so the style may have been removed since; its id then serves
    // as the label.
    return proxima;
  });
  lib::escrever_no_diario(fmt::format("[modo] atalho passou pro modo {}", rotulo));
  app::emitir(app, "vozelo:modo-trocado", json::Valor(rotulo));
}

void emitir_estado_travado(app::Aplicativo& app) {
  app::AppState* e = app.ler_estado();
  if (!e || !e->em_ditado.load()) return;
  emitir_estado(app, {Estado::gravando, std::nullopt, std::nullopt, std::nullopt, true});
}

}  // namespace vozelo::ditado
