// A double of the disk's failures, in the disk port's place: a file named here answers a read with the system
// error given (EACCES, as for a file the user may not read, whoever runs the tests, the superuser included;
// EIO, as for a damaged disk) until it is set aside (renamed without replacing), after which its name reads
// from the disk again; a file may also be made to refuse being set aside. Every other call goes to the disk.
// A test that uses it links the port of plataforma/teste/disco_falho.cpp instead of the program's; with no
// `DiscoFalho` alive that port is the system's. Installed for its lifetime, one at a time. Any thread.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>

namespace vozelo::plataforma::teste {

class DiscoFalho final {
 public:
  DiscoFalho();
  ~DiscoFalho();
  DiscoFalho(const DiscoFalho&) = delete;
  DiscoFalho& operator=(const DiscoFalho&) = delete;

  void falhar_ao_ler(const std::filesystem::path& caminho, std::errc erro);
  void falhar_ao_renomear(const std::filesystem::path& caminho, std::errc erro);

  // What the port asks: the code a read of `caminho` meets; the code its setting aside meets (nothing: it
  // goes to the disk, and a name that read with a failure reads from the disk once the file has left it).
  std::optional<std::error_code> ao_ler(const std::filesystem::path& caminho) const;
  std::optional<std::error_code> ao_renomear(const std::filesystem::path& caminho) const;
  void saiu_do_lugar(const std::filesystem::path& caminho);

 private:
  using Falhas = std::map<std::filesystem::path, std::error_code>;
  mutable std::mutex trava_;
  Falhas leituras_;
  Falhas renomeacoes_;
};

}  // namespace vozelo::plataforma::teste
