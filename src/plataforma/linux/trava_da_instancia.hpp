// One program per user, whatever the session bus: the running instance holds an exclusive lock (flock) on
// "instancia.trava" in its data folder for its whole life, and writes into that file its process id and the
// address of its session bus, so that a copy started on another bus (another login, a remote shell) with the
// same data folder finds it and hands over to it there. The descriptor is close-on-exec, so a restart's exec
// lets go of the lock and the new image takes it again; the kernel lets go of it when the process ends, a crash
// included. Any thread; every call blocks on the disk, none waits for the lock.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vozelo::plataforma::linux_ {

inline constexpr std::string_view kArquivoDaTrava = "instancia.trava";

// What the holder wrote: its process id and its bus address (either may be missing while it is still writing).
struct OutraInstancia {
  std::optional<std::int64_t> pid;
  std::string endereco_do_barramento;
  bool operator==(const OutraInstancia&) const = default;
};

// "PID\nADDRESS\n", read back leniently: a line that does not read is left missing.
std::string texto_da_trava(std::int64_t pid, std::string_view endereco);
OutraInstancia ler_texto_da_trava(std::string_view texto);

class TravaDaInstancia {
 public:
  // The lock taken (the folder must exist), or what the process that holds it wrote. Failure: the disk's
  // text in Portuguese (the system's wording goes to the log).
  static std::expected<std::variant<TravaDaInstancia, OutraInstancia>, std::string> tomar(
      const std::filesystem::path& pasta);
  // What the holder that kept the lock in `pasta` wrote, read again (it may have been still writing).
  static OutraInstancia reler(const std::filesystem::path& pasta);

  TravaDaInstancia(TravaDaInstancia&& o) noexcept;
  TravaDaInstancia& operator=(TravaDaInstancia&& o) noexcept;
  TravaDaInstancia(const TravaDaInstancia&) = delete;
  TravaDaInstancia& operator=(const TravaDaInstancia&) = delete;
  ~TravaDaInstancia();

  // Replaces what the file says with this process's id and bus address.
  std::expected<void, std::string> anotar(std::int64_t pid, std::string_view endereco);

 private:
  explicit TravaDaInstancia(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace vozelo::plataforma::linux_
