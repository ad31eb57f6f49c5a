// One program per user, whatever the session bus: the running instance holds, for its whole life, an exclusive
// lock (flock) on its data folder itself and one on "instancia.trava" inside it, and writes into that file its
// process id and the address of its session bus, so that a copy started on another bus (another login, a
// remote shell) with the same data folder finds it and hands over to it there. Every copy tries the folder
// first, so whatever state the file is in (a folder, a link, read-only, another user's, a read-only data
// folder), two copies meet on one lock; the file's lock also keeps out a copy that locks only the file. Where
// the file cannot be used the holder cannot say where it is, and a second copy only learns that one runs.
// Both descriptors are close-on-exec, so a restart's exec lets go of the locks and the new image takes them
// again; the kernel lets go of them when the process ends, a crash included. Any thread; every call blocks on
// the disk, none waits for the lock.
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
  // The lock taken (the folder must exist), or what the process that holds it wrote. Failure, when neither
  // the folder nor the file could be locked: why, in Portuguese (the system's wording goes to the log).
  static std::expected<std::variant<TravaDaInstancia, OutraInstancia>, std::string> tomar(
      const std::filesystem::path& pasta);
  // What the holder that kept the lock in `pasta` wrote, read again (it may have been still writing).
  static OutraInstancia reler(const std::filesystem::path& pasta);

  TravaDaInstancia(TravaDaInstancia&& o) noexcept;
  TravaDaInstancia& operator=(TravaDaInstancia&& o) noexcept;
  TravaDaInstancia(const TravaDaInstancia&) = delete;
  TravaDaInstancia& operator=(const TravaDaInstancia&) = delete;
  ~TravaDaInstancia();

  // Replaces what the file says with this process's id and bus address; when only the folder is locked, why
  // the file could not be used.
  std::expected<void, std::string> anotar(std::int64_t pid, std::string_view endereco);

 private:
  TravaDaInstancia(int fd, int fd_da_pasta, std::string sem_arquivo)
      : fd_(fd), fd_da_pasta_(fd_da_pasta), sem_arquivo_(std::move(sem_arquivo)) {}
  void soltar();
  int fd_ = -1;
  int fd_da_pasta_ = -1;
  std::string sem_arquivo_;
};

}  // namespace vozelo::plataforma::linux_
