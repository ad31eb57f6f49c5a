#include "ditado/conclusao.hpp"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "ditado/colagem.hpp"
#include "ditado/ditado.hpp"
#include "ditado/pendente_do_envio.hpp"
#include "atalhos/atalhos.hpp"
#include "audio/envio.hpp"
#include "automatico/mapa.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "dicionario/pacotes.hpp"
#include "estatisticas/comandos.hpp"
#include "estilos/instrucao.hpp"
#include "historico/historico.hpp"
#include "historico/pendentes.hpp"
#include "lib/diario.hpp"
#include "nucleo/aplicar_config.hpp"
#include "texto/cadeia.hpp"

namespace vozelo::ditado {
namespace json = base::json;
namespace e_t = audio::erro_de_transcricao;

std::string mensagem_audio_guardado(std::string_view falha, bool guardado) {
  // Both notices begin with their own full stop.
  if (falha.ends_with('.')) falha.remove_suffix(1);
  return fmt::format("{}{}", falha, guardado ? kAudioGuardado : kAudioPerdido);
}

std::string texto_final(nucleo::AppState& estado, std::string_view transcrito) {
  std::string t = texto::limpar_texto_ditado(texto::tirar_controles(transcrito));
  t = dicionario::aplicar_correcoes(*dicionario::correcoes_de(estado.dicionario, estado.correcoes_prontas), t);
  return atalhos::expandir_atalhos(t, *atalhos::atalhos_de(estado.atalhos, estado.atalhos_prontos));
}

std::size_t contar_palavras(std::string_view texto) {
  const std::string valido = base::utf8_saneado(texto);
  std::size_t n = 0;
  bool dentro = false;
  std::size_t pos = 0;
  while (auto p = base::proximo_ponto(valido, pos)) {
    const bool espaco = base::e_espaco_unicode(*p);
    if (!espaco && !dentro) ++n;
    dentro = !espaco;
  }
  return n;
}

Envio envio_do_ditado(nucleo::AppState& e, float segundos) {
  const lib::Config config = e.config.copia();
  const automatico::Lugar ultimo = e.ultimo_app.copia();
  const std::string modo = automatico::modo_do_ditado(config, ultimo, e.excecao_manual, e.mapa_automatico);
  Envio envio;
  envio.segundos = segundos;
  envio.instrucao = e.estilos.com([&](const std::vector<estilos::Estilo>& lista) {
    for (const auto& est : lista)
      if (est.id == modo) return estilos::instrucao_do_estilo(est);
    return std::string();
  });
  envio.vocabulario = e.dicionario.com([](const dicionario::Dicionario& d) { return dicionario::montar_vocabulario(d); });
  envio.limpar = config.limpeza_ligada && modo != "cru";
  envio.modelo_stt = config.modelo_stt;
  envio.modelo_limpeza = config.modelo_limpeza;
  return envio;
}

bool guardar_pendente(nucleo::AppState& estado, PendenteDoEnvio& pendente, std::string_view falha, std::uint64_t ms) {
  if (!pendente.aguardar_gravado()) return false;  // the writer logged why
  const historico::Meta& meta = pendente.meta();
  auto listado = historico::alterar_historico(
      estado.pasta_de_dados,
      [&](historico::Lista& l) {
        l = historico::empilhar_no_historico(std::move(l), {"", ms, meta.em, meta.id, std::string(falha)});
        return true;
      },
      meta.em);
  // The pair stays on disk, and the next start-up lists what no entry names: the recording is still kept.
  if (!listado)
    lib::escrever_no_diario(fmt::format("[historico] nao consegui listar o ditado perdido: {}", listado.error()));
  return true;
}

namespace {

// Emits the one terminal state of a completion; a second call does nothing.
class Desfecho {
 public:
  Desfecho(nucleo::Aplicativo& app, nucleo::AppState& estado) : app_(app), estado_(estado) {}
  ~Desfecho() {
    if (!emitido_) encerrar({Estado::erro, std::nullopt, "o ditado parou sem resposta", std::nullopt, false});
  }
  void encerrar(EstadoDoDitado final) {
    if (emitido_) return;
    emitido_ = true;
    emitir_estado(app_, final);
    // A recording that started meanwhile must not look idle.
    if (estado_.sinais.em_ditado.load())
      emitir_estado(app_, {Estado::gravando, std::nullopt, std::nullopt, std::nullopt, estado_.sinais.travado.load()});
  }
  void erro(std::string texto, std::optional<std::string> com_texto = std::nullopt) {
    encerrar({Estado::erro, std::move(com_texto), std::move(texto), std::nullopt, false});
  }
  bool emitido() const { return emitido_; }

 private:
  nucleo::Aplicativo& app_;
  nucleo::AppState& estado_;
  bool emitido_ = false;
};

std::uint64_t ms_desde(const nucleo::Aplicativo& app, std::chrono::steady_clock::time_point inicio) {
  const auto d = std::chrono::duration_cast<std::chrono::milliseconds>(app.relogio.monotono() - inicio).count();
  return d < 0 ? 0 : static_cast<std::uint64_t>(d);
}

}  // namespace

std::shared_ptr<PendenteDoEnvio> comecar_pendente(nucleo::Aplicativo& app, nucleo::AppState& e, ServicosDoDitado& s,
                                                  std::shared_ptr<const std::string> wav, const Envio& envio,
                                                  std::string ao_gravar, bool devolver_memoria) {
  historico::Meta meta{s.nova_chave(), envio.segundos, segundos_agora(app), envio.vocabulario, envio.instrucao,
                       envio.limpar, envio.modelo_stt, envio.modelo_limpeza};
  {
    std::lock_guard t(s.trava_dos_pares);
    s.pares_sem_desfecho.insert(meta.id);
  }
  auto pendente = std::make_shared<PendenteDoEnvio>(e.pasta_de_dados, std::move(meta), std::move(wav));
  auto escrever = [pendente, ao_gravar = std::move(ao_gravar)] {
    pendente->escrever();  // lets go of its hold on the WAV
    if (!ao_gravar.empty() && pendente->aguardar_gravado()) lib::escrever_no_diario(ao_gravar);
  };
  if (s.lancar_escrita) {
    try {
      // Written inline, the dictation's own end hands the memory back; on the writer, the writer does.
      s.lancar_escrita([escrever, devolver_memoria, &aplicacao = app.aplicacao] {
        escrever();
        if (devolver_memoria) aplicacao.devolver_memoria_livre();
      });
      return pendente;
    } catch (const std::exception& x) {
      lib::escrever_no_diario(
          fmt::format("[pendente] sem linha pra guardar junto do envio, guardo antes dele: {}", x.what()));
    }
  }
  escrever();
  return pendente;
}

namespace {

// From the pair's start to the end of the completion, whose outcome is stored by then (an entry names the
// pair, or the pair is gone).
class SemDesfecho {
 public:
  SemDesfecho(ServicosDoDitado& s, std::string id) : s_(s), id_(std::move(id)) {}
  SemDesfecho(const SemDesfecho&) = delete;
  SemDesfecho& operator=(const SemDesfecho&) = delete;
  ~SemDesfecho() {
    std::lock_guard t(s_.trava_dos_pares);
    s_.pares_sem_desfecho.erase(id_);
  }

 private:
  ServicosDoDitado& s_;
  const std::string id_;
};

// The entry this completion stored, found as it was written (newer dictations may stand in front of it by
// now, a correction may have changed it: then it is left as it is).
void marcar_nao_colado(const std::filesystem::path& pasta, const historico::Item& entrada, std::uint64_t agora) {
  auto marcado = historico::alterar_historico(
      pasta,
      [&](historico::Lista& l) {
        const auto it = std::ranges::find(l, entrada);
        if (it == l.end()) return false;
        it->colado = false;
        return true;
      },
      agora);
  if (!marcado) lib::escrever_no_diario(fmt::format("[historico] nao consegui salvar: {}", marcado.error()));
}

bool sem_conexao(const audio::ErroDeTranscricao& erro) {
  const auto* m = std::get_if<e_t::Mensagem>(&erro);
  return m && m->texto.starts_with(kSemConexao);
}

// What every stage of one completion works with: the application, its state and the dictation's services,
// the one terminal state to come, the recording on its way to disk, and the start instant.
struct Conclusao {
  nucleo::Aplicativo& app;
  nucleo::AppState& e;
  ServicosDoDitado& s;
  Desfecho& desfecho;
  PendenteDoEnvio& pendente;
  std::chrono::steady_clock::time_point inicio;

  std::uint64_t ms() const { return ms_desde(app, inicio); }
  // Ends with a failure whose recording is kept (when it could be) for the user to send again.
  void falhar_guardando(const std::string& texto) {
    desfecho.erro(mensagem_audio_guardado(texto, guardar_pendente(e, pendente, texto, ms())));
  }
};

// Send: the token, the upload, and its one retry when the connection failed. Nothing when the dictation ended
// here, its outcome said.
std::optional<audio::Resultado> enviar(Conclusao& c, const Envio& envio, const std::string& chave,
                                       const std::string& wav, const std::optional<std::string>& aviso) {
  ServicosDoDitado& s = c.s;
  if (aviso) {
    // What was said after the microphone changed never reached the program: rather than paste a text that
    // may stop mid-sentence, the recording so far waits in the list, said so, and goes when the user asks.
    c.falhar_guardando(*aviso);
    return std::nullopt;
  }
  std::expected<std::string, conta::SemToken> token = std::unexpected(conta::SemToken{});
  if (s.token_valido && s.transcrever) token = s.token_valido();
  if (!token) {  // signed out, or the session could not be renewed just now: the words wait for a sign-in
    c.falhar_guardando(token.error().adiada ? token.error().texto : std::string(kEntreParaDitar));
    return std::nullopt;
  }

  const auto pedido = [&](bool repeticao) {
    audio::PedidoDeTranscricao p;
    p.audio = s.flac ? audio::preparar_envio_audio(wav, *s.flac) : audio::AudioParaEnvio{wav, "vozelo.wav", "audio/wav"};
    p.meta = {envio.vocabulario, envio.instrucao, envio.limpar, false, envio.segundos, envio.modelo_stt,
              envio.modelo_limpeza};
    p.chave_idem = chave;
    p.repeticao = repeticao;
    return p;
  };
  auto resultado = s.transcrever(*token, pedido(false));
  if (!resultado && sem_conexao(resultado.error())) resultado = s.transcrever(*token, pedido(true));
  if (!resultado) {
    const auto& erro = resultado.error();
    // An exhausted quota keeps the words too: they can be sent once the week renews.
    if (const auto* cota = std::get_if<e_t::CotaEstourada>(&erro); cota && s.publicar_cota) s.publicar_cota(cota->cota);
    const std::string texto = audio::texto_do_erro(erro, c.app.relogio.unix_ms());
    const bool guardado = guardar_pendente(c.e, c.pendente, texto, c.ms());
    // Kept first: the sign-in the panel then asks for finds the recording listed, ready to be sent again.
    if (std::holds_alternative<e_t::SessaoExpirada>(erro) && s.sessao_desconhecida) s.sessao_desconhecida(*token);
    c.desfecho.erro(mensagem_audio_guardado(texto, guardado));
    return std::nullopt;
  }
  if (s.publicar_cota) s.publicar_cota(resultado->cota);
  if (resultado->limpeza_falhou) lib::escrever_no_diario("[limpeza] o servidor caiu pro texto cru");
  return std::move(*resultado);
}

// Text: the transcript in its final form; empty when it is blank, or blank after the clean-up.
std::string texto_do_resultado(nucleo::AppState& e, const audio::Resultado& resultado) {
  if (base::aparar(resultado.texto).empty()) return {};
  std::string final = texto_final(e, resultado.texto);
  return base::aparar(final).empty() ? std::string() : final;
}

// Store: the history entry (which lets the recording go), the statistics, and the place for the automatic
// mode's suggestion. Answers the entry as written.
historico::Item guardar(Conclusao& c, const std::string& final, float segundos, std::uint64_t ms, bool fora) {
  nucleo::AppState& e = c.e;
  const std::uint64_t agora = segundos_agora(c.app);
  const historico::Item entrada{final, ms, agora, std::nullopt, std::nullopt};
  if (auto salvo = historico::alterar_historico(
          e.pasta_de_dados,
          [&](historico::Lista& l) {
            l = historico::empilhar_no_historico(std::move(l), entrada);
            return true;
          },
          agora);
      !salvo)
    lib::escrever_no_diario(fmt::format("[historico] nao consegui salvar: {}", salvo.error()));
  else
    c.pendente.descartar();  // the text is stored; a text not stored keeps its recording for the next start

  estatisticas::contar_ditado(e.pasta_de_dados, e.estatisticas, final, segundos, ms, static_cast<std::int64_t>(agora));

  // The program's own windows are no place a mode is chosen for: a dictation into them names no program.
  if (fora)
    automatico::anotar_lugar_e_sugerir(
        e.ultimo_app.copia(), e.lugares_visitados, e.sugestao_automatica_feita, e.config.copia(),
        [&app = c.app, &e](lib::Config) {
          return nucleo::mudar_config(app, e, [](lib::Config& cfg) { cfg.sugeriu_automatico = true; });
        },
        [&app = c.app](lib::Evento evento, const json::Valor& dados) { nucleo::emitir(app, evento, dados); });
  return entrada;
}

// Paste: the hands-free target brought back, the text pasted unless the first-run presentation still holds
// dictation back (which is no failure), and the paste counted only once the target has asked for the text.
std::expected<Colagem, std::string> colar(Conclusao& c, const std::string& final, bool travado_na_soltura,
                                          plataforma::IdDeJanela alvo) {
  ServicosDoDitado& s = c.s;
  if (travado_na_soltura && alvo != 0 && s.foco && s.foco->existe(alvo) && s.foco->ativa() != alvo)
    (void)s.foco->ativar(alvo);  // waits for the window to settle
  if (!nucleo::ditado_liberado(c.e)) return Colagem::colada;
  auto colado = colar_texto(s, c.app.tarefas, c.app.relogio, final, plataforma::Chamador::outra_linha);
  // A target that never asked for the text got the user's content back: nothing took the dictation.
  if (colado && *colado == Colagem::colada && !alvo_pediu_o_texto(s, c.app.relogio)) return Colagem::sem_destino;
  return colado;
}

// Announce: the log line, the windows told, and the terminal state.
void anunciar(Conclusao& c, const std::string& final, const historico::Item& entrada, std::uint64_t ms, bool fora,
              const std::expected<Colagem, std::string>& colado) {
  const std::size_t palavras = contar_palavras(final);
  const bool foi_colado = colado && *colado == Colagem::colada;
  lib::escrever_no_diario(fmt::format("[ditado] fim: {} palavras, fora={}, colou={}", palavras, fora, foi_colado));
  if (!colado) return c.desfecho.erro(fmt::format("colagem: {}", colado.error()), final);

  // Nothing took the text: the dictation is done all the same (it is in the history and on the clipboard),
  // its entry and the windows say it was not pasted.
  if (*colado == Colagem::sem_destino) marcar_nao_colado(c.e.pasta_de_dados, entrada, segundos_agora(c.app));
  nucleo::emitir(c.app, "vozelo:ditado",
                 json::para_valor(DitadoConcluido{c.e.sinais.fora_do_app.load(), palavras, foi_colado}));
  c.desfecho.encerrar({Estado::ocioso, final, std::nullopt, ms, false});
}

void concluir(nucleo::Aplicativo& app, nucleo::AppState& e, ServicosDoDitado& s, Desfecho& desfecho, audio::Gravacao g,
              bool travado_na_soltura, plataforma::IdDeJanela alvo) {
  const auto inicio = app.relogio.monotono();
  const Envio envio = envio_do_ditado(e, g.segundos);
  const std::string chave = s.nova_chave();  // the upload's, kept for its retry
  const auto wav = std::make_shared<const std::string>(std::move(g.wav));
  // The recording is on its way to disk before the token is asked for: a renewal may wait for its time limit,
  // and neither a program killed meanwhile nor a server out of reach may take the user's words with it.
  const std::shared_ptr<PendenteDoEnvio> pendente = comecar_pendente(app, e, s, wav, envio, {}, g.soltou_memoria);
  const SemDesfecho sem_desfecho(s, pendente->meta().id);
  Conclusao c{app, e, s, desfecho, *pendente, inicio};

  const std::optional<audio::Resultado> resultado = enviar(c, envio, chave, *wav, g.aviso);
  if (!resultado) return;
  const std::string final = texto_do_resultado(e, *resultado);
  if (final.empty()) {
    pendente->descartar();
    return desfecho.encerrar({});
  }
  emitir_estado(app, {Estado::colando, final, std::nullopt, std::nullopt, false});
  const std::uint64_t ms = c.ms();
  const bool fora = e.sinais.fora_do_app.load();
  const historico::Item entrada = guardar(c, final, g.segundos, ms, fora);
  anunciar(c, final, entrada, ms, fora, colar(c, final, travado_na_soltura, alvo));
}

}  // namespace

void concluir_ditado(nucleo::Aplicativo& app, audio::Gravacao gravacao, bool travado_na_soltura,
                     plataforma::IdDeJanela alvo) {
  nucleo::AppState* e = app.ler_estado();
  if (!e || !e->ditado) return;
  const bool longa = gravacao.soltou_memoria;
  {
    Desfecho desfecho(app, *e);
    try {
      concluir(app, *e, *e->ditado, desfecho, std::move(gravacao), travado_na_soltura, alvo);
    } catch (const std::exception& x) {
      lib::escrever_no_diario(fmt::format("[ditado] a conclusao falhou: {}", x.what()));
      desfecho.erro(fmt::format("o ditado falhou: {}", x.what()));
    } catch (...) {
      desfecho.erro("o ditado falhou");
    }
  }
  // A long recording's buffers and its WAV are gone by now (or go with the pair's writer, which then does
  // the same): what the allocator kept of them goes back to the system.
  if (longa) app.aplicacao.devolver_memoria_livre();
}

}  // namespace vozelo::ditado
