#include "ditado/montagem.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>

#include "ditado/ditado.hpp"
#include "audio/comandos.hpp"
#include "conta/conta.hpp"
#include "conta/token.hpp"
#include "historico/pendentes.hpp"
#include "hotkey/manipulador.hpp"
#include "lib/diario.hpp"
#include "conta/cota_atual.hpp"

namespace vozelo::ditado {
namespace {

// Asked only when one of our own windows has the focus at the paste, so the wait costs the usual dictation
// nothing; a page busy with a long list, or the main loop behind a burst of work, can take more than half a
// second to answer, and an answer missed means a keystroke sent where no field may take it.
constexpr std::chrono::milliseconds kLimiteDoCampoEmFoco{2000};

}  // namespace

void varrer_pendentes_na_partida(nucleo::Aplicativo& app, const std::filesystem::path& pasta_de_dados) {
  if (auto varrido = historico::varrer_pendentes(pasta_de_dados, segundos_agora(app)); !varrido)
    lib::escrever_no_diario(fmt::format("[historico] nao consegui listar o ditado perdido: {}", varrido.error()));
}

std::shared_ptr<ServicosDoDitado> montar_ditado(nucleo::Aplicativo& app, nucleo::AppState& estado) {
  auto s = std::make_shared<ServicosDoDitado>();
  s->foco = app.plataforma.janela_em_foco;
  s->injetor = app.plataforma.injetor;
  s->area_de_transferencia = app.plataforma.area_de_transferencia;
  s->midia = app.plataforma.midia;
  s->teclas_do_atalho = [&app] {
    TeclasDoAtalho t;
    if (!app.manipulador_de_teclas) return t;
    const hotkey::EstadoHotkey e = app.manipulador_de_teclas->copia_do_estado();
    t.modificadores = hotkey::modificadores_de({&e.combinacao, e.combinacao_modo ? &*e.combinacao_modo : nullptr});
    t.segurado = e.ativo;
    return t;
  };
  s->meu_pid = app.aplicacao.id_do_processo();
  if (app.janelas) {
    // Asked of the main loop, where the pages live; a loop that does not answer in time leaves the paste
    // as it always was.
    s->campo_nosso_em_foco = [&app] {
      auto resposta = std::make_shared<std::promise<bool>>();
      std::future<bool> futura = resposta->get_future();
      app.aplicacao.postar([&app, resposta] {
        app.janelas->campo_de_texto_em_foco([resposta](bool pode) { resposta->set_value(pode); });
      });
      if (futura.wait_for(kLimiteDoCampoEmFoco) != std::future_status::ready) return true;
      try {
        return futura.get();
      } catch (const std::future_error&) {
        return true;  // the loop dropped the question
      }
    };
  }
  s->flac = app.plataforma.flac;
  if (estado.audio && estado.audio->canal) s->canal = *estado.audio->canal;
  if (estado.audio && estado.audio->teste) {
    audio::TesteDoMicrofone* teste = estado.audio->teste.get();
    s->esperar_teste_soltar = [teste](std::chrono::milliseconds limite) { (void)teste->aguardar_soltura(limite); };
  }
  if (const std::shared_ptr<conta::Conta> conta = estado.conta; conta && app.plataforma.cliente_http) {
    s->token_valido = [conta] { return conta::pedir_token(*conta); };
    const audio::DestinoDaTranscricao destino{conta->backend().endereco_base, conta->backend().chave_publica};
    s->transcrever = [cliente = app.plataforma.cliente_http, destino](std::string_view token,
                                                                      audio::PedidoDeTranscricao p) {
      return audio::transcrever_audio(*cliente, destino, token, std::move(p));
    };
    s->sessao_desconhecida = [conta](std::string_view token) { conta::sessao_desconhecida(*conta, token); };
    s->publicar_cota = [conta](const std::optional<nuvem::Cota>& c) { conta::publicar_cota(*conta, c); };
  }
  s->linhas = std::make_unique<LinhasDoDitado>();
  LinhasDoDitado* linhas = s->linhas.get();
  s->lancar_conclusao = [linhas](std::function<void()> f) { linhas->lancar(std::move(f)); };
  s->lancar_escrita = [linhas](std::function<void()> f) { linhas->escrever(std::move(f)); };
  s->lancar_nivel = [linhas](std::function<void(std::stop_token)> f) { linhas->trocar_nivel(std::move(f)); };
  if (auto* tarefas = dynamic_cast<base::Tarefas*>(&app.tarefas))
    s->bloqueante = [tarefas](std::function<void()> f) { tarefas->bloqueante(std::move(f)); };
  else
    s->bloqueante = [&app](std::function<void()> f) { app.tarefas.lancar(std::move(f)); };
  return s;
}

}  // namespace vozelo::ditado
