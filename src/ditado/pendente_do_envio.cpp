/*
 * Keeps a recording on disk while its outcome is open. The writer and the completion meet only in
 * `fase_` and `descartado_`, both guarded by `trava_`, and whichever side finds the pair written
 * and dropped deletes it, outside the lock.
 */
#include "ditado/pendente_do_envio.hpp"

#include <fmt/format.h>

#include "lib/diario.hpp"

namespace vozelo::ditado {

PendenteDoEnvio::PendenteDoEnvio(std::filesystem::path pasta_de_dados, historico::Meta meta,
                                 std::shared_ptr<const std::string> wav)
    : pasta_(std::move(pasta_de_dados)), meta_(std::move(meta)), wav_(std::move(wav)) {}

void PendenteDoEnvio::escrever() {
  std::shared_ptr<const std::string> wav;
  {
    std::lock_guard t(trava_);
    if (fase_ != Fase::esperando) return;
    if (descartado_) {
      fase_ = Fase::apagado;
      wav_.reset();
      mudou_.notify_all();
      return;
    }
    fase_ = Fase::escrevendo;
    wav = std::move(wav_);
  }
  std::expected<void, std::string> gravado;
  // An exception becomes an ordinary failure, so the phase still leaves `escrevendo` and
  // `aguardar_gravado` is not left waiting.
  try {
    gravado = historico::gravar_pendente(pasta_, meta_, wav ? std::string_view(*wav) : std::string_view());
  } catch (const std::exception& x) {
    gravado = std::unexpected(std::string(x.what()));
  }
  wav.reset();
  if (!gravado) lib::escrever_no_diario(fmt::format("[pendente] nao consegui guardar o audio: {}", gravado.error()));
  bool apagar = false;
  {
    std::lock_guard t(trava_);
    // Read in the same locked step that ends the phase: a drop before it is seen here, a later one
    // finds `gravado` and deletes the files itself.
    apagar = gravado && descartado_;
    fase_ = !gravado ? Fase::falhou : apagar ? Fase::apagado : Fase::gravado;
  }
  // Only this thread reaches the files in this phase: the outcome saw "escrevendo" and left them to us.
  if (apagar) historico::apagar_pendente(pasta_, meta_.id);
  mudou_.notify_all();
}

void PendenteDoEnvio::descartar() {
  bool apagar = false;
  {
    std::lock_guard t(trava_);
    if (descartado_) return;
    descartado_ = true;
    apagar = fase_ == Fase::gravado;
    if (apagar) fase_ = Fase::apagado;
  }
  if (apagar) historico::apagar_pendente(pasta_, meta_.id);
}

// Needs `escrever` to run at some point: `descartar` alone leaves the phase at `esperando`, and
// this would keep waiting.
bool PendenteDoEnvio::aguardar_gravado() {
  std::unique_lock t(trava_);
  mudou_.wait(t, [this] { return fase_ != Fase::esperando && fase_ != Fase::escrevendo; });
  return fase_ == Fase::gravado;
}

}  // namespace vozelo::ditado
