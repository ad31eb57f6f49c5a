// Start-up and the setup step (see app/inicio.hpp).
#include "app/inicio.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "app/comandos.hpp"
#include "app/descricao.hpp"
#include "app/facilidades.hpp"
#include "app/fornecedores.hpp"
#include "app/hotkeys_do_app.hpp"
#include "app/janelas_do_app.hpp"
#include "app/montagem_da_barra.hpp"
#include "app/montagem_da_conta.hpp"
#include "app/montagem_do_atualizador.hpp"
#include "atualizacao/ponte.hpp"
#include "app/montagem_do_audio.hpp"
#include "app/resguardo_na_partida.hpp"
#include "app/vigia.hpp"
#include "aprendizado/aprendizado.hpp"
#include "atalhos/atalhos.hpp"
#include "atalhos/comandos.hpp"
#include "audio/comandos.hpp"
#include "automatico/comandos.hpp"
#include "barra/comandos.hpp"
#include "dicionario/comandos.hpp"
#include "estatisticas/comandos.hpp"
#include "estilos/comandos.hpp"
#include "notas/comandos.hpp"
#include "sistema/comandos.hpp"
#include "dicionario/pacotes.hpp"
#include "barra/barra.hpp"
#include "ditado/comandos.hpp"
#include "ditado/ditado.hpp"
#include "ditado/montagem.hpp"
#include "ditado/servicos.hpp"
#include "automatico/mapa.hpp"
#include "base/arquivo.hpp"
#include "base/tempo.hpp"
#include "conta/comandos.hpp"
#include "conta/conta.hpp"
#include "feedback/comandos.hpp"
#include "medida/comandos.hpp"
#include "perfil/comandos.hpp"
#include "dicionario/dicionario.hpp"
#include "estatisticas/estatisticas.hpp"
#include "estilos/estilo.hpp"
#include "hotkey/combinacao.hpp"
#include "hotkey/comandos.hpp"
#include "lib/config.hpp"
#include "lib/diario.hpp"
#include "lib/resguardo.hpp"
#include "lib/sons.hpp"
#include "app/montagem_da_sincronia.hpp"
#include "painel/comandos.hpp"
#include "plataforma/linha_com_pilha.hpp"

namespace vozelo::app {

using namespace lib;

plataforma::AtributosDeJanela janela_principal() {
  plataforma::AtributosDeJanela a;
  a.rotulo = "main";
  a.pagina = "index.html";
  a.titulo = "Vozelo";
  a.largura = 980;
  a.altura = 700;
  a.largura_minima = 720;
  a.altura_minima = 560;
  return a;
}

void registrar_comandos(Despachante& despachante) {
  registrar_comandos_do_nucleo(despachante);
  dicionario::registrar_comandos(despachante);
  estilos::registrar_comandos(despachante);
  automatico::registrar_comandos(despachante);
  atalhos::registrar_comandos(despachante);
  estatisticas::registrar_comandos(despachante);
  conta::registrar_comandos(despachante);
  perfil::registrar_comandos(despachante);
  feedback::registrar_comandos(despachante);
  medida::registrar_comandos(despachante);
  hotkey::registrar_comandos_do_hotkey(despachante);
  audio::registrar_comandos(despachante);
  aprendizado::registrar_comandos(despachante);
  sistema::registrar_comandos(despachante);
  painel::registrar_comandos_do_painel(despachante);
  notas::registrar_comandos(despachante);
  ditado::registrar_comandos_do_ditado(despachante);
  barra::registrar_comandos(despachante);
  registrar_comandos_do_shell(despachante);
}

void despachar_da_pagina(Despachante& despachante, std::string nome, base::json::Valor argumentos,
                         std::string janela, plataforma::Janelas::Responder responder) {
  // The page always sends an object; anything else holds no key, so the call is refused by the argument rules
  // of the command it names.
  Chamada chamada{std::move(nome), std::move(argumentos), false,
                  [responder = std::move(responder)](Resposta r) {
                    if (r)
                      responder(true, std::move(*r));
                    else
                      responder(false, std::move(r.error()));
                  },
                  std::move(janela)};
  despachante.despachar(std::move(chamada));
}

std::expected<void, std::string> preparar_app(nucleo::Aplicativo& app) {
  auto pasta = app.aplicacao.pasta_de_dados();
  if (!pasta) return std::unexpected(std::move(pasta.error()));
  (void)base::criar_pasta(*pasta);
  abrir_diario(*pasta);
  escrever_no_diario(fmt::format("[app] iniciou, build {}, pid {}", VOZELO_BUILD_ROTULO, app.aplicacao.id_do_processo()));
  app.processo.inicio_do_processo.marcar(app.relogio.monotono());
  if (const auto idade = app.aplicacao.idade_do_processo())
    app.processo.partida_do_processo.marcar(app.relogio.monotono() - *idade);
  vigiar_tela_branca(app);

  // What the start-up's tasks read and let go of (whole files judged, compared, copied) stays in the heap of
  // the worker thread that read it: once the last of them has ended, it goes back to the system.
  struct AoFimDaPartida {
    plataforma::Aplicacao& aplicacao;
    ~AoFimDaPartida() { aplicacao.devolver_memoria_livre(); }
  };
  auto fim_da_partida = std::make_shared<const AoFimDaPartida>(app.aplicacao);

  // Each store loaded below is read once, by the judgment of its file.
  LidosNaPartida lidos = resguardar_na_partida(*pasta, &app.tarefas, fim_da_partida);

  const Config config = carregar_config(*pasta, std::move(lidos.config), hotkey::validar_atalho);
  auto estatisticas = std::move(lidos.estatisticas).value_or(estatisticas::Estatisticas{});
  ditado::varrer_pendentes_na_partida(app, *pasta);
  auto dicionario = dicionario::carregar_dicionario_na_partida(*pasta, std::move(lidos.dicionario), config.vocabulario,
                                                               base::agora_em_segundos());
  auto estilos = estilos::mesclar_estilos_padrao(std::move(lidos.estilos).value_or(estilos::ListaDeEstilos{}));
  auto atalhos = std::move(lidos.atalhos).value_or(atalhos::atalhos_padrao());
  auto mapa_automatico = std::move(lidos.automatico).value_or(automatico::MapaDoUsuario{});

  auto estado = std::make_unique<nucleo::AppState>(*pasta);
  estado->config.trocar(config);
  estado->estatisticas.trocar(std::move(estatisticas));
  estado->dicionario.trocar(std::move(dicionario));
  estado->estilos.trocar(std::move(estilos));
  estado->atalhos.trocar(std::move(atalhos));
  estado->mapa_automatico.trocar(std::move(mapa_automatico));
  const auto sinc = sincronia::montar_sincronia(app);
  estado->conta = montar_conta(app, *pasta, [sinc] { sinc->pedir(); });
  estado->audio = montar_audio(app, *estado);
  estado->ditado = ditado::montar_ditado(app, *estado);
  estado->barra = montar_barra(app, *estado);
  if (estado->ditado && estado->barra) ligar_barra_ao_ditado(*estado->ditado, estado->barra);
  const auto da_conta = estado->conta;
  nucleo::AppState& guardado = *estado;
  app.guardar_estado(std::move(estado));
  // The lookups a dictation's text goes through, built from the dictionary and the shortcuts: the first paint
  // needs neither, and a dictation that comes first builds what is missing itself.
  app.tarefas.lancar([&guardado, fim_da_partida = std::move(fim_da_partida)] {
    dicionario::correcoes_de(guardado.dicionario, guardado.correcoes_prontas);
    atalhos::atalhos_de(guardado.atalhos, guardado.atalhos_prontos);
  });
  iniciar_conta(app, da_conta);
  sinc->pedir();

  if (auto hotkeys = iniciar_hotkeys_do_app(app, guardado, config.atalho); !hotkeys) return hotkeys;

  if (auto bandeja = construir_bandeja(app); !bandeja) return bandeja;
  if (guardado.barra) agendar_barra_depois_do_painel(app);

  app.processo.apresentacao_pendente.store(!config.onboarding_visto);
  return {};
}

namespace {

// Tasks (command handlers, backend calls, timers) and the dictation's completions hold the application and
// the dispatcher by reference. The runtime stops taking tasks and drops the queued ones; the two go when no
// task and no completion runs any more within the exit's one wait, or else are handed to `guardar_restos`
// (or left to the process's end) rather than freed under a running one. A recording still being written to
// the pending folder is waited for beyond that wait: the process must not end under it.
void terminar(Partida& p, base::Agendador& tarefas, std::unique_ptr<nucleo::Aplicativo> app,
              std::unique_ptr<Despachante> despachante) {
  const auto prazo = app->relogio.monotono() + p.espera_ao_sair;
  const bool tarefas_acabaram = tarefas.encerrar(p.espera_ao_sair);
  // A completion waiting for its upload gets what is left of the same wait: its recording is on disk
  // already, and the next start lists it.
  const auto resta = std::max(std::chrono::milliseconds(0),
                              std::chrono::duration_cast<std::chrono::milliseconds>(prazo - app->relogio.monotono()));
  const nucleo::AppState* e = app->ler_estado();
  ditado::LinhasDoDitado* linhas = e && e->ditado ? e->ditado->linhas.get() : nullptr;
  bool ditados_acabaram = !linhas || linhas->aguardar(resta);
  if (!ditados_acabaram) {
    if (const std::size_t n = linhas->escritas_por_fazer(); n > 0) {
      escrever_no_diario(fmt::format("[app] saindo: esperando o disco terminar de gravar {} audio(s) em pendentes", n));
      if (!linhas->aguardar_escritas(p.espera_pelo_disco))
        escrever_no_diario(fmt::format("[app] o disco nao terminou de gravar em {} s; saindo mesmo assim",
                                       std::chrono::duration_cast<std::chrono::seconds>(p.espera_pelo_disco).count()));
      ditados_acabaram = linhas->aguardar(std::chrono::milliseconds(0));
    }
  }
  // The audio thread is stuck with the audio server; freeing the state would join it, and those waiting on it.
  const bool audio_preso = e && e->ditado && e->ditado->audio_preso.load();
  if (tarefas_acabaram && ditados_acabaram && !audio_preso) return;
  if (audio_preso) escrever_no_diario("[app] saindo com o servidor de audio sem responder");
  // Each that still runs is said: a start-up task still at work must not hide a dictation left waiting.
  if (!ditados_acabaram) {
    const std::size_t fora = ditado::pares_fora_do_disco(*e);
    escrever_no_diario(fora == 0 ? std::string("[app] saindo com ditado ainda sem resposta; o audio fica em pendentes")
                                 : fmt::format("[app] saindo com ditado ainda sem resposta; {} audio(s) nao chegaram "
                                               "inteiros a pendentes",
                                               fora));
  }
  if (!tarefas_acabaram) escrever_no_diario("[app] saindo com tarefas ainda em andamento");
  if (p.guardar_restos) {
    p.guardar_restos(std::shared_ptr<void>(std::move(despachante)));
    p.guardar_restos(std::shared_ptr<void>(std::move(app)));
  } else {
    (void)despachante.release();
    (void)app.release();
  }
}

}  // namespace

int rodar_app(Partida& p, base::Agendador& tarefas, std::function<void(nucleo::Aplicativo&)> ao_montar) {
  // On the heap: at the end they may have to outlive this function (see `terminar`).
  auto do_app = std::make_unique<nucleo::Aplicativo>(p.aplicacao, tarefas, p.janelas, p.bandeja, nullptr,
                                                     p.processo ? *p.processo : nucleo::valores_do_processo(),
                                                     p.relogio ? *p.relogio : base::relogio_do_sistema());
  nucleo::Aplicativo& app = *do_app;
  app.plataforma = p.plataforma;
  if (p.manipulador_de_teclas) app.manipulador_de_teclas = p.manipulador_de_teclas;

  if (p.instancia) {
    auto primeira = p.instancia->reivindicar(
        [&app](const std::vector<std::string>& args, const std::filesystem::path& pasta) {
          ao_abrir_de_novo(app, args, pasta);
        });
    if (!primeira) {
      escrever_no_erro(fmt::format("O Vozelo não vai abrir: {}", primeira.error()));
      return 1;
    }
    if (!*primeira) return 0;
  }

  p.aplicacao.ao_pedido_de_saida([&app](std::string_view nome) { ao_pedido_de_saida(app, nome); });

  // Focus tracking, then close-hides, for every event of every window.
  if (p.janelas)
    p.janelas->ao_evento([&app](plataforma::Janela& j, plataforma::EventoDeJanela& e) {
      tratar_evento_de_janela(app, j, e);
    });

  auto do_despachante = std::make_unique<Despachante>(tarefas);
  Despachante& despachante = *do_despachante;
  fornecer_do_app(despachante, app);
  registrar_comandos(despachante);
  atualizacao::registrar_comandos_do_atualizador(despachante, montar_atualizador(app, p.sistema_de_atualizacao));
  if (p.janelas) ligar_ponte(*p.janelas, despachante, {"main", "barra", "notepad"});

  // The description is built on a thread of its own with a large stack; the main thread waits for it.
  DescricaoDoApp descricao;
  if (auto linha = plataforma::rodar_em_linha_propria(kLinhaDaDescricao, kPilhaDaDescricao,
                                                       [&descricao] { descricao = descrever_app(); });
      !linha) {
    escrever_no_erro(fmt::format("erro ao subir o Vozelo: {}", linha.error()));
    return 1;
  }

  if (ao_montar) ao_montar(app);

  const int codigo = p.aplicacao.rodar([&]() -> std::expected<void, std::string> {
    auto pronto = [&]() -> std::expected<void, std::string> {
      if (p.janelas) {
        for (const auto& janela : descricao.janelas)
          if (auto j = p.janelas->criar(janela); !j) return std::unexpected(std::move(j.error()));
      }
      return preparar_app(app);
    }();
    if (!pronto) escrever_no_erro(fmt::format("erro ao subir o Vozelo: {}", pronto.error()));
    return pronto;
  });
  p.aplicacao.ao_pedido_de_saida({});  // it holds the application, which may go now
  terminar(p, tarefas, std::move(do_app), std::move(do_despachante));
  return codigo;
}

}  // namespace vozelo::app
