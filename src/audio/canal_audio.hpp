// The audio thread: one thread owns the microphone and serves start and stop requests, one at a time in
// arrival order, each carrying its own reply channel. The capture callback fills the buffer and moves the
// shared level; the stop closes the stream and runs the whole chain (resample to 16 kHz, silence test,
// trim, WAV) on this thread, never in the callback. While a recording runs the thread also wakes every
// quarter second to keep the stop's memory ready ahead of it (`OficinaDaParada`).
//
// Thread contract: `CanalAudio` is a cheap handle, copied freely; any thread may send through it (the send
// is serialised by a mutex held only for the send) and blocks until the audio thread answers. The level is
// a relaxed atomic read without a lock. The thread ends when the last handle goes: its channel closes, the
// open capture (if any) is closed, and the last handle's destructor waits for the thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/captura.hpp"

namespace vozelo::audio {

struct Gravacao {
  std::string wav;        // trimmed, 16 kHz mono 16-bit
  float segundos = 0.0f;  // mono samples captured / device rate, before resampling and trimming
  bool silencio = true;
  // The microphone changed or went away while it recorded: what the user reads about it. The samples up to
  // the change are all in `wav`; what came after is from another device, or nothing.
  std::optional<std::string> aviso = std::nullopt;
  // The stop let go of buffers too big to keep for the next recording: once this recording's own WAV is gone
  // too, the memory is worth handing back to the system.
  bool soltou_memoria = false;
};

// The user's text for a change of the device in the middle of a recording.
std::string texto_da_mudanca(plataforma::MudancaDoMicrofone mudanca);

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

// Closes the microphone and returns the processed recording; "nao estava gravando" when none was open. With
// a `limite`, waits at most that long for the audio thread (busy with the audio server, which may not be
// answering at all) and then fails with `kAudioPreso`; the stop still runs when the thread gets to it, and
// its recording is dropped.
inline constexpr std::string_view kAudioPreso = "o servidor de áudio não respondeu a tempo";
std::expected<Gravacao, std::string> parar_gravacao(const CanalAudio& canal,
                                                    std::optional<std::chrono::milliseconds> limite = std::nullopt);

// The names of the input devices, in the system's order; empty when they cannot be listed.
std::vector<std::string> nomes_dos_microfones(plataforma::Captador& captador);

// The stop chain on a finished buffer: `segundos`, resampling, the silence test, the trim and the WAV.
std::expected<Gravacao, std::string> processar_gravacao(const std::vector<float>& amostras, std::uint32_t taxa);

// The stop chain's workspace, kept by the audio thread between recordings so that a stop finds its memory
// already in place (a page the system hands out fresh costs a fault at first touch, about 14 µs each on
// the virtual machine of README's figures): the room of the next WAV, made ready while the recording runs
// (the WAV then leaves with its recording), the frame levels of the silence cut, and the 16 kHz samples of a
// device below 16 kHz (above, the capture buffer is resampled in place). A long recording's buffers are not
// kept for the next one: `aliviar` lets go of each one bigger than `kMaiorGuardado`. Not thread-safe: one
// owner.
class OficinaDaParada {
 public:
  // Seconds of WAV room kept ready beyond the recording, and the most bytes one call makes ready.
  static constexpr std::size_t kFolgaEmSegundos = 5;
  static constexpr std::size_t kPasso = std::size_t{1} << 20;
  // The most bytes one buffer keeps between recordings (the capture buffer's too): well above what a
  // dictation of a minute needs, far below what a recording of many minutes leaves behind.
  static constexpr std::size_t kMaiorGuardado = std::size_t{16} << 20;

  // Readies the room for the WAV of a recording of `quadros` mono samples at `taxa` plus the margin,
  // touching at most kPasso bytes; true once it is ready. A room too small is replaced by one reserved at
  // twice the need, readied from its start.
  bool adiantar(std::size_t quadros, std::uint32_t taxa);
  // The WAV room ready now, in bytes; 0 after a stop took it.
  std::size_t pronto() const { return wav_.size(); }
  // After a stop: lets go of each buffer bigger than kMaiorGuardado; true when it let go of any.
  bool aliviar();
  // The bytes the workspace holds now.
  std::size_t guardado() const;

 private:
  friend std::expected<Gravacao, std::string> processar_gravacao_no_lugar(std::vector<float>& amostras,
                                                                          std::uint32_t taxa,
                                                                          OficinaDaParada& oficina);
  std::string wav_;
  std::vector<double> niveis_;
  std::vector<float> reamostradas_;
};

// The same recording as `processar_gravacao`, byte for byte, with the workspace: at 16 kHz and above the
// samples are resampled in place (`amostras` is left holding them), and the WAV is written into the room
// `adiantar` made ready, which it takes.
std::expected<Gravacao, std::string> processar_gravacao_no_lugar(std::vector<float>& amostras, std::uint32_t taxa,
                                                                 OficinaDaParada& oficina);

}  // namespace vozelo::audio
