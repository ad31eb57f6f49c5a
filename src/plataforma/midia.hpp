// The desktop's media sessions (music and video players), for the pause during a dictation.
//
// `pausar` pauses every session that is playing and remembers each one that accepted: true when at least one
// did, false when nothing was playing (no session at all is a failure). `retomar` asks exactly the sessions
// this program paused (and has not resumed yet) to play again, each only when it is still paused at that
// moment (one the user stopped or played meanwhile is left alone), whatever the other sessions do; nothing
// paused: nothing happens.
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
