// The program's log, "vozelo.log" in the data folder: one line per message, prefixed with the time of day at
// UTC-3 ("HH:MM:SS.mmm "), each message also copied to standard error without the time.
//
// This is the one sink of the program's log lines: every line leaves through `escrever_no_diario` (standard
// error and the file) or `escrever_no_erro` (standard error only, for the lines that come before the log or
// that the log leaves out), both valid UTF-8, each line one write. Only `base`, below this layer, writes its
// two last-resort lines (the lock-order abort, a task's escaped exception) to standard error itself. An
// area that logs takes a `Registrador`: the program leaves it empty (the process log); tests record with it.
//
// The process has one log, created once by `abrir_diario` and never replaced; lines written before that (or
// after a failed open) reach standard error only. `escrever_no_diario` may be called from any thread at any
// time; one lock guards the file, held for the formatting and writing of one line, so lines never
// interleave. `Diario` is the file half as a value, for tests and tools.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace vozelo::lib {

inline constexpr std::uintmax_t kLimiteDoDiario = 1'000'000;

class Diario {
 public:
  using Relogio = std::function<std::int64_t()>;  // Unix milliseconds

  // Opens "vozelo.log" in the folder: emptied when larger than 1,000,000 bytes, appended to otherwise. A
  // failed open leaves a log without a file.
  explicit Diario(const std::filesystem::path& pasta_de_dados, Relogio relogio = {});
  ~Diario();
  Diario(const Diario&) = delete;
  Diario& operator=(const Diario&) = delete;

  bool tem_arquivo() const { return arquivo_ != nullptr; }
  // Writes the prefixed line to the file (not to standard error); write errors are dropped.
  void escrever(std::string_view mensagem);

 private:
  std::mutex trava_;
  std::FILE* arquivo_ = nullptr;
  Relogio relogio_;
};

// Creates the process's log. Only the first call has an effect.
void abrir_diario(const std::filesystem::path& pasta_de_dados);

// Writes one line (the message should start with its area tag, as in "[app] ...").
void escrever_no_diario(std::string_view mensagem);

// Writes one line to standard error only (never to the file).
void escrever_no_erro(std::string_view mensagem);

// Where an area's log lines go: empty, the process log (`escrever_no_diario`); tests record with their own.
using Registrador = std::function<void(std::string_view linha)>;

// Writes one line through `registrador`, or to the process log when it is empty.
void registrar(const Registrador& registrador, std::string_view linha);

// The text made safe to log when it comes from outside (a server body, a page): control characters
// escaped and at most 2,000 bytes kept, never splitting a UTF-8 sequence.
std::string texto_de_fora(std::string_view texto);

}  // namespace vozelo::lib
