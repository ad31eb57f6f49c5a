// The audio thread: one thread owns the microphone and serves start and stop requests, one at a time in
// arrival order, each carrying its own reply channel. The capture callback fills the buffer and moves the
// shared level; the stop closes the stream and runs the whole chain (resample to 16 kHz, silence test,
// trim, WAV) on this thread, never in the callback.
//
// Thread contract: `CanalAudio` is a cheap handle, copied freely; any thread may send through it (the send
// is serialised by a mutex held only for the send) and blocks until the audio thread answers. The level is
// a relaxed atomic read without a lock. The thread ends when the last handle goes: its channel closes, the
// open capture (if any) is closed, and the last handle's destructor waits for the thread.
#pragma once

#include <atomic>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/captura.hpp"

namespace vozelo::audio {

struct Gravacao {
  std::string wav;        // trimmed, 16 kHz mono 16-bit
  float segundos = 0.0f;  // mono samples captured / device rate, before resampling and trimming
  bool silencio = true;
};

class CanalAudio {
 public:
  // The current level, 0.0 to 1.0.
  float nivel() const;

  struct Interno;
  explicit CanalAudio(std::shared_ptr<Interno> interno) : interno_(std::move(interno)) {}
  Interno& interno() const { return *interno_; }

 private:
  std::shared_ptr<Interno> interno_;
};

// Starts the audio thread over this capture facility (kept alive by the thread).
CanalAudio iniciar_audio(std::shared_ptr<plataforma::Captador> captador);

// Opens the microphone by its name (empty: the default device). A recording already running goes on and
// this succeeds without touching the device.
std::expected<void, std::string> iniciar_gravacao(const CanalAudio& canal, std::string_view microfone);

// Closes the microphone and returns the processed recording; "nao estava gravando" when none was open.
std::expected<Gravacao, std::string> parar_gravacao(const CanalAudio& canal);

// The names of the input devices, in the system's order; empty when they cannot be listed.
std::vector<std::string> nomes_dos_microfones(plataforma::Captador& captador);

// The stop chain on a finished buffer: `segundos`, resampling, the silence test, the trim and the WAV.
std::expected<Gravacao, std::string> processar_gravacao(const std::vector<float>& amostras, std::uint32_t taxa);
// The same with the resampled samples in `oficina`, whose room is reused: the audio thread keeps it (and the
// capture buffer) between recordings, so a long recording does not pay for fresh memory pages at each stop.
std::expected<Gravacao, std::string> processar_gravacao(const std::vector<float>& amostras, std::uint32_t taxa,
                                                        std::vector<float>& oficina);

}  // namespace vozelo::audio
