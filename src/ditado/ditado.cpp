#include "ditado/ditado.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "ditado/colagem.hpp"
#include "ditado/conclusao.hpp"
#include "ditado/midia.hpp"
#include "ditado/servicos.hpp"
#include "audio/teste_microfone.hpp"
#include "automatico/lugar.hpp"
#include "automatico/mapa.hpp"
#include "base/unicode.hpp"
#include "conta/conta.hpp"
#include "foco/foco.hpp"
#include "historico/pendentes.hpp"
#include "lib/diario.hpp"
#include "lib/sons.hpp"

namespace vozelo::ditado {
namespace json = base::json;

void emitir_estado(nucleo::Aplicativo& app, const EstadoDoDitado& estado) {
  nucleo::emitir(app, "vozelo:estado", json::para_valor(estado));
}

std::uint64_t segundos_agora(const nucleo::Aplicativo& app) {
  const std::int64_t ms = app.relogio.unix_ms();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms / 1000);
}

namespace {

// One dictation counted in `ditados_em_curso` from its release to the end of its completion, wherever that
// ends (a drop, a failure to hand it over, or the completion task itself).
class DitadoEmCurso {
 public:
  explicit DitadoEmCurso(nucleo::AppState& e) : e_(e) {}
  DitadoEmCurso(const DitadoEmCurso&) = delete;
  DitadoEmCurso& operator=(const DitadoEmCurso&) = delete;
  ~DitadoEmCurso() { e_.sinais.ditados_em_curso.fetch_sub(1); }

 private:
  nucleo::AppState& e_;
};

void executar(const Executar& onde, std::function<void()> f) {
  if (onde)
    onde(std::move(f));
  else
    f();
}

// Whether the bar shows this dictation. Only the first-run presentation, in the panel the user is looking at,
// shows a dictation itself; everywhere else (before the first sign-in, after a sign-out, the panel closed or
// behind another window) the bar is what tells the user that the microphone is open.
bool mostra_a_barra(const nucleo::AppState& e, bool barra_ligada, bool liberado, bool principal) {
  if (!barra_ligada) return false;
  if (liberado) return true;
  const bool com_conta = e.conta && e.conta->sessao().has_value();
  return !(com_conta && principal);
}

struct CopiaDoInicio {
  bool barra = false;
  bool som = false;
  bool pausar = false;
  std::string microfone;
};

}  // namespace

void iniciar_ditado(nucleo::Aplicativo& app) {
  nucleo::AppState* e = app.ler_estado();
  if (!e || !e->ditado) return;
  ServicosDoDitado& s = *e->ditado;
  if (e->sinais.em_ditado.exchange(true)) return;
  e->sinais.ditados_em_curso.fetch_add(1);
  const std::uint64_t numero = ++s.numero_do_ditado;

  const CopiaDoInicio c = e->config.com([](const lib::Config& k) {
    return CopiaDoInicio{k.barra_ligada, k.som_ligado, k.pausar_musica, k.microfone};
  });

  // A running microphone test ends when it sees its flag cleared; the recording must not start before it
  // has stopped its own, or its stop would end this one.
  if (e->sinais.teste_microfone_ativo.exchange(false) && s.esperar_teste_soltar) s.esperar_teste_soltar(kEsperaDoTeste);

  plataforma::IdDeJanela alvo = s.foco ? s.foco->ativa() : 0;
  if (s.foco && foco::e_menu_iniciar(*s.foco, alvo)) {
    lib::escrever_no_diario("[ditado] menu Iniciar em foco: fechando com Esc antes de gravar");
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
    nucleo::emitir(app, "vozelo:modo-do-ditado", carga);
  }

  const bool principal = e->janela_principal_focada.load();
  const bool dentro = principal || (s.foco && foco::janela_e_nossa(*s.foco, alvo));
  e->sinais.fora_do_app.store(!dentro);
  const bool liberado = nucleo::ditado_liberado(*e);
  lib::escrever_no_diario(fmt::format("[ditado] inicio: foco {} principal_focada={} dentro={} liberado={}",
                                      s.foco ? foco::descrever_janela(*s.foco, alvo, s.meu_pid) : "nenhuma",
                                      principal, dentro, liberado));

  // Shown first: the window maps and its page wakes while the device opens; a device that fails to open
  // turns the bar to its error. The page paints once it is sent the state below, however long the device
  // took: its paint is timed from then.
  const bool com_barra = mostra_a_barra(*e, c.barra, liberado, principal);
  if (com_barra && s.mostrar_barra) s.mostrar_barra();
  auto aberto = s.canal ? audio::iniciar_gravacao(*s.canal, c.microfone)
                        : std::expected<void, std::string>(std::unexpected("sem audio neste programa"));
  if (com_barra && s.barra_vai_pintar) s.barra_vai_pintar();
  if (!aberto) {
    if (e->sinais.em_ditado.exchange(false)) e->sinais.ditados_em_curso.fetch_sub(1);
    emitir_estado(app, {Estado::erro, std::nullopt, fmt::format("microfone: {}", aberto.error()), std::nullopt, false});
    return;
  }
  if (c.som) lib::som_abrir(app.plataforma.tocador.get());
  if (c.pausar && s.midia)
    executar(s.bloqueante,
             [&s, e, numero] { tarefa_pausar_midia(s, e->sinais.musica_pausada, e->sinais.em_ditado, numero); });
  emitir_estado(app, {Estado::gravando, std::nullopt, std::nullopt, std::nullopt, e->sinais.travado.load()});
  if (s.lancar_nivel) {
    try {
      s.lancar_nivel([&app, e, canal = *s.canal](std::stop_token parada) {
        audio::laco_nivel(
            canal, e->sinais.em_ditado,
            [&app](lib::Evento evento, const json::Valor& dados) { nucleo::emitir(app, evento, dados); },
            audio::dormir_de_verdade, parada);
      });
    } catch (const std::exception& x) {
      // The dictation does not depend on its level meter.
      lib::escrever_no_diario(fmt::format("[ditado] sem medidor de nivel: {}", x.what()));
    }
  }
}

namespace {

// The recording ended: the media back, the device stopped, the closing cue. None when no recording ran, it
// did not stop (the error sent) or it is too short or silent to send (idle sent).
struct GravacaoParada {
  audio::Gravacao gravacao;
  std::shared_ptr<DitadoEmCurso> em_curso;
};

std::optional<GravacaoParada> parar(nucleo::Aplicativo& app, nucleo::AppState& e, ServicosDoDitado& s,
                                    std::optional<std::chrono::milliseconds> limite = std::nullopt) {
  if (!e.sinais.em_ditado.exchange(false)) return std::nullopt;
  auto em_curso = std::make_shared<DitadoEmCurso>(e);
  if (e.sinais.musica_pausada.exchange(false) && s.midia) executar(s.bloqueante, [&s] { retomar_midia(*s.midia); });
  const bool som = e.config.com([](const lib::Config& k) { return k.som_ligado; });

  auto gravacao = s.canal ? audio::parar_gravacao(*s.canal, limite)
                          : std::expected<audio::Gravacao, std::string>(std::unexpected("sem audio neste programa"));
  if (!gravacao && gravacao.error() == audio::kAudioPreso) {
    s.audio_preso.store(true);
    lib::escrever_no_diario("[ditado] o servidor de audio nao respondeu ao fechar o microfone; sigo sem esse audio");
  }
  if (!gravacao) {
    emitir_estado(app, {Estado::erro, std::nullopt, fmt::format("audio: {}", gravacao.error()), std::nullopt, false});
    return std::nullopt;
  }
  if (som) lib::som_fechar(app.plataforma.tocador.get());
  if (gravacao->segundos < kMenorGravacao || gravacao->silencio) {
    emitir_estado(app, {});
    return std::nullopt;
  }
  return GravacaoParada{std::move(*gravacao), std::move(em_curso)};
}

}  // namespace

void soltar_ditado(nucleo::Aplicativo& app) {
  nucleo::AppState* e = app.ler_estado();
  if (!e || !e->ditado) return;
  ServicosDoDitado& s = *e->ditado;
  // Still as the hotkey thread left it: it clears the lock only after this call.
  const bool travado_na_soltura = e->sinais.travado.load();
  const plataforma::IdDeJanela alvo = e->janela_alvo.copia();
  auto parada = parar(app, *e, s);
  if (!parada) return;
  emitir_estado(app, {Estado::transcrevendo, std::nullopt, std::nullopt, std::nullopt, false});
  auto tarefa = [&app, g = std::make_shared<audio::Gravacao>(std::move(parada->gravacao)), travado_na_soltura, alvo,
                 em_curso = std::move(parada->em_curso)] {
    concluir_ditado(app, std::move(*g), travado_na_soltura, alvo);
  };
  try {
    executar(s.lancar_conclusao, std::move(tarefa));
  } catch (const std::exception& x) {
    emitir_estado(app, {Estado::erro, std::nullopt, fmt::format("não consegui transcrever: {}", x.what()),
                        std::nullopt, false});
  }
}

void guardar_gravacao_na_saida(nucleo::Aplicativo& app) {
  nucleo::AppState* e = app.ler_estado();
  if (!e || !e->ditado) return;
  ServicosDoDitado& s = *e->ditado;
  // The exit keeps its bound whatever the audio server does: a thread still inside the device's open is not
  // waited for past this.
  auto parada = parar(app, *e, s, kEsperaDoAudioNaSaida);
  if (!parada) return;
  lib::escrever_no_diario("[ditado] o Vozelo vai fechar no meio da gravacao; guardando o audio em pendentes");
  const Envio envio = envio_do_ditado(*e, parada->gravacao.segundos);
  // Said once it is true: a failed write says so itself.
  (void)comecar_pendente(app, *e, s, std::make_shared<const std::string>(std::move(parada->gravacao.wav)), envio,
                         "[pendente] o audio da gravacao interrompida ficou em pendentes");
}

void devolver_area_na_saida(nucleo::Aplicativo& app) {
  nucleo::AppState* e = app.ler_estado();
  if (e && e->ditado) devolver_na_saida(*e->ditado);
}

std::size_t pares_fora_do_disco(const nucleo::AppState& e) {
  if (!e.ditado) return 0;
  std::set<std::string> ids;
  {
    std::lock_guard t(e.ditado->trava_dos_pares);
    ids = e.ditado->pares_sem_desfecho;
  }
  return static_cast<std::size_t>(
      std::ranges::count_if(ids, [&](const std::string& id) { return !historico::pendente_no_disco(e.pasta_de_dados, id); }));
}

bool ditado_em_curso(const nucleo::AppState& e) {
  if (e.sinais.em_ditado.load() || e.sinais.ditados_em_curso.load() > 0) return true;
  if (!e.ditado) return false;
  // Held across a paste's keystrokes: whoever holds it is pasting.
  std::unique_lock t(e.ditado->colagem.trava, std::try_to_lock);
  return !t.owns_lock() || e.ditado->colagem.restauro_pendente;
}

void emitir_estado_travado(nucleo::Aplicativo& app) {
  nucleo::AppState* e = app.ler_estado();
  if (!e || !e->sinais.em_ditado.load()) return;
  emitir_estado(app, {Estado::gravando, std::nullopt, std::nullopt, std::nullopt, true});
}

}  // namespace vozelo::ditado
