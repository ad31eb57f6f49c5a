// The desktop's media sessions (music and video players), for the pause during a dictation.
//
// The current session is the player that is playing, else the one this program paused last. `pausar`
// pauses the playing session and remembers it: true when a session was playing and accepted the pause,
// false when nothing was playing (no session at all is a failure). `retomar` asks the current session to play
// again only when it is paused at that moment (a session the user started meanwhile is playing and is left
// alone); nothing is paused: nothing happens.
//
// Every call is bounded in time (5 s): a player that does not answer is a failure, so a hung player never
// holds a thread. Failure: a short system text (the caller reports it).
//
// Threads: any thread but the main one (the dictation calls it from the pool for blocking work); calls may
// overlap and are serialised by the port.
#pragma once

#include <chrono>
#include <expected>
#include <string>

namespace vozelo::plataforma {

inline constexpr std::chrono::seconds kLimiteDaMidia{5};

class SessoesDeMidia {
 public:
  virtual ~SessoesDeMidia() = default;
  virtual std::expected<bool, std::string> pausar() = 0;
  virtual std::expected<void, std::string> retomar() = 0;
};

}  // namespace vozelo::plataforma
