/*
 * Transcribes a stored recording again and puts the text into the history entry that names it. The
 * call claims the id, reads the pair, gets a token, uploads, stores the text and only then deletes
 * the files, so a failure at an earlier step returns with the recording still there to retry. The
 * services come from `AppState::ditado`, whose `recuperando` set is what keeps two calls off the
 * same id.
 */
#include "ditado/recuperacao.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ditado/conclusao.hpp"
#include "ditado/ditado.hpp"
#include "ditado/servicos.hpp"
#include "audio/envio.hpp"
#include "base/chave_unica.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "estatisticas/comandos.hpp"
#include "historico/historico.hpp"
#include "historico/pendentes.hpp"
#include "lib/despacho.hpp"
#include "lib/diario.hpp"

namespace vozelo::ditado {

namespace {

// Holds an id in the set of recoveries that run, for the life of one call.
class Vez {
 public:
  // `insert` reports whether the id was new, so testing and claiming are one step under the lock.
  Vez(ServicosDoDitado& s, std::string id) : s_(s), id_(std::move(id)) {
    std::lock_guard t(s_.trava_de_recuperacao);
    minha_ = s_.recuperando.insert(id_).second;
  }
  ~Vez() {
    // A call that lost the claim must not erase the id, or it would free it while the first
    // recovery still runs.
    if (!minha_) return;
    std::lock_guard t(s_.trava_de_recuperacao);
    s_.recuperando.erase(id_);
  }
  bool minha() const { return minha_; }

 private:
  ServicosDoDitado& s_;
  std::string id_;
  bool minha_ = false;
};

}  // namespace

std::expected<std::string, std::string> recupera_pendente(nucleo::Aplicativo& app, nucleo::AppState& e,
                                                          std::string_view id) {
  // The log gets the real reason; the caller gets the same not-found text for a bad id, a busy one
  // or an unreadable pair.
  const auto nao_achou = [&](std::string_view motivo) {
    lib::escrever_no_diario(
        fmt::format("[pendente] {} nao abriu: {}", lib::texto_de_fora(base::cortar_em_bytes(id, 200)), motivo));
    return std::unexpected(std::string(kPendenteNaoAchado));
  };
  if (!historico::id_de_pendente_valido(id) || !base::tem_forma_de_chave(id))
    return nao_achou(historico::kIdInvalido);
  if (!e.ditado) return std::unexpected(lib::texto_estado_ausente("ditado", "recupera_pendente"));
  ServicosDoDitado& s = *e.ditado;
  // Claimed before the files are read and held until return, since a successful run deletes them
  // at its end.
  Vez vez(s, std::string(id));
  if (!vez.minha()) return nao_achou("outra recuperacao dele esta em andamento");

  auto lido = historico::ler_pendente(e.pasta_de_dados, id);
  if (!lido) return nao_achou(lido.error());
  auto& [meta, wav] = *lido;

  // Starts as an error, so a missing token source or transcription function ends in the refusal
  // below and `s.transcrever` is not called empty.
  std::expected<std::string, conta::SemToken> token = std::unexpected(conta::SemToken{});
  if (s.token_valido && s.transcrever) token = s.token_valido();
  if (!token)  // a session only out of reach is no reason to sign in again
    return std::unexpected(token.error().adiada ? token.error().texto : std::string(kEntreParaRecuperar));

  const auto inicio = app.relogio.monotono();
  audio::PedidoDeTranscricao p;
  // Without a FLAC encoder the stored WAV is sent as it is.
  p.audio = s.flac ? audio::preparar_envio_audio(wav, *s.flac) : audio::AudioParaEnvio{wav, "vozelo.wav", "audio/wav"};
  p.meta = {meta.vocabulario, meta.instrucao, meta.limpar, false, meta.segundos, meta.modelo_stt, meta.modelo_limpeza};
  p.chave_idem = s.nova_chave();
  auto resultado = s.transcrever(*token, std::move(p));
  if (!resultado) {
    if (std::holds_alternative<audio::erro_de_transcricao::SessaoExpirada>(resultado.error()) && s.sessao_desconhecida)
      s.sessao_desconhecida(*token);
    return std::unexpected(audio::texto_do_erro(resultado.error(), app.relogio.unix_ms()));
  }

  // Published before the empty-text check, so an answer without words still updates the quota.
  if (s.publicar_cota) s.publicar_cota(resultado->cota);
  std::string texto = texto_final(e, resultado->texto);
  if (base::aparar(texto).empty()) return std::unexpected(std::string(kRecuperadoVazio));

  const std::uint64_t agora = segundos_agora(app);
  bool nomeado = false;
  if (auto salvo = historico::alterar_historico(
          e.pasta_de_dados,
          [&](historico::Lista& l) {
            // Searched before the next line moves the list away; with no entry naming the id,
            // `nomeado` stays false and the files are kept.
            nomeado = std::ranges::any_of(l, [&](const historico::Item& i) { return i.pendente == id; });
            l = historico::resolver_pendente_no_historico(std::move(l), id, texto);
            return nomeado;
          },
          agora);
      !salvo)
    lib::escrever_no_diario(fmt::format("[historico] recuperei mas nao consegui salvar: {}", salvo.error()));
  else if (nomeado)
    historico::apagar_pendente(e.pasta_de_dados, id);  // only once its text is stored: else it stays to try again

  // Counted from after the token was obtained, so it covers preparing the audio, the upload and
  // the history write, but not the wait for the session.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(app.relogio.monotono() - inicio).count();
  // Reached even when the history could not be saved: the dictation is counted and the caller
  // still gets its text.
  estatisticas::contar_ditado(e.pasta_de_dados, e.estatisticas, texto, meta.segundos,
                              ms < 0 ? 0 : static_cast<std::uint64_t>(ms), static_cast<std::int64_t>(agora));
  return texto;
}

}  // namespace vozelo::ditado
