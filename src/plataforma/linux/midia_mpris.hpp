// Media sessions on Linux: MPRIS players on the session bus, through GDBus. Players are the bus names
// under "org.mpris.MediaPlayer2."; the pause takes every player whose PlaybackStatus is "Playing", and the
// resume asks exactly those again (kept by their unique bus names, so a player that quit and came back is not
// taken for one of them). Each operation has one time limit (5 s by default) shared by all its D-Bus
// calls, so a hung player fails the call instead of holding the thread.
//
// Threads: any thread but the main one (the calls are synchronous); one lock serialises the operations.
// GDBus's own thread carries the messages, so no main loop has to run.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "plataforma/linux/objeto_g.hpp"
#include "plataforma/midia.hpp"

typedef struct _GDBusConnection GDBusConnection;

namespace vozelo::plataforma::linux {

class SessoesMpris final : public SessoesDeMidia {
 public:
  explicit SessoesMpris(std::chrono::milliseconds limite = kLimiteDaMidia);
  ~SessoesMpris() override;
  SessoesMpris(const SessoesMpris&) = delete;
  SessoesMpris& operator=(const SessoesMpris&) = delete;

  std::expected<bool, std::string> pausar() override;
  std::expected<void, std::string> retomar() override;

 private:
  std::expected<GDBusConnection*, std::string> barramento();

  std::chrono::milliseconds limite_;
  std::mutex trava_;
  ObjetoG<GDBusConnection> barramento_;
  std::vector<std::string> pausados_;  // unique bus names of the players this program paused and not yet resumed
};

}  // namespace vozelo::plataforma::linux
