// The pending pair of a recording whose upload is in flight. It is written to the folder "pendentes" while
// the token is asked for and the upload runs (on the pending writer's thread, so neither waits for the
// disk), and it goes again once the dictation's outcome is stored; whatever kills the program in between,
// the recording is on disk and the next start-up lists it.
//
// The writer and the outcome may come in either order. An outcome that needs no keeping (`descartar`)
// removes the files at once when they are written, stops a writer that has not started, and otherwise
// leaves the removal to the writer when it ends. A failure that keeps the recording (`aguardar_gravado`)
// waits for the writer and learns whether the files are there; they are never written twice. A write whose
// metadata fails takes its WAV away again (the store's rule), and is logged.
//
// Threads: `escrever` once, on the writer's thread; the others from the completion's thread. Internal
// lock; no other lock is held across the disk.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "historico/pendentes.hpp"

namespace vozelo::ditado {

class PendenteDoEnvio {
 public:
  PendenteDoEnvio(std::filesystem::path pasta_de_dados, historico::Meta meta, std::shared_ptr<const std::string> wav);
  PendenteDoEnvio(const PendenteDoEnvio&) = delete;
  PendenteDoEnvio& operator=(const PendenteDoEnvio&) = delete;

  // Writes the pair unless it was already dropped; removes it again when it was dropped meanwhile.
  void escrever();
  // The outcome is stored (or needs no keeping): the pair goes, now or when the writer ends.
  void descartar();
  // Waits until the writer has ended; true when the pair is on disk.
  bool aguardar_gravado();

  const historico::Meta& meta() const { return meta_; }

 private:
  enum class Fase { esperando, escrevendo, gravado, falhou, apagado };

  const std::filesystem::path pasta_;
  const historico::Meta meta_;
  std::shared_ptr<const std::string> wav_;  // released once written
  std::mutex trava_;
  std::condition_variable mudou_;
  Fase fase_ = Fase::esperando;
  bool descartado_ = false;
};

}  // namespace vozelo::ditado
