// The updater's system half: what checking and replacing the installed program needs of the operating
// system. The portable updater (src/atualizacao) decides everything else: which manifest to trust, which
// version to take, when to install. Every member may be called from any thread but the main one (they hash,
// verify and write to disk); none keeps state between calls, so one value serves every thread.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vozelo::plataforma {

// The file at the top of a per-user installation that says the folder is the program's own, made from the
// release archive: only such a folder is ever replaced whole.
inline constexpr std::string_view kMarcaDoPacote = ".vozelo-pacote";

struct InstalacaoDoPrograma {
  std::filesystem::path pasta;     // the installation's top folder
  std::filesystem::path programa;  // the running program, inside `pasta`
  bool do_pacote = false;          // `pasta` holds `kMarcaDoPacote`
  bool gravavel = false;           // the user may replace `pasta` (it and its parent are writable)
};

class SistemaDeAtualizacao {
 public:
  virtual ~SistemaDeAtualizacao() = default;

  // An Ed25519 detached signature (64 bytes) of `mensagem` under the public key (32 bytes). Wrong sizes are
  // a mismatch.
  virtual bool assinatura_confere(std::string_view mensagem, std::span<const std::uint8_t> assinatura,
                                  std::span<const std::uint8_t> chave_publica) = 0;
  virtual std::array<std::uint8_t, 32> sha256(std::string_view dados) = 0;

  // Where the running program is installed. Error: the system's text.
  virtual std::expected<InstalacaoDoPrograma, std::string> instalacao() = 0;

  // Installs a release archive that was verified: unpacks it into a new folder beside `destino.pasta`,
  // checks that it holds the program at the same place and the package mark, then swaps it in with a rename,
  // so at every moment the path holds a whole old or a whole new installation; the old one is removed after.
  // Any failure before the swap removes what was unpacked and leaves the installation as it was. Error: a
  // Portuguese text.
  virtual std::expected<void, std::string> instalar(std::string_view pacote, const InstalacaoDoPrograma& destino) = 0;
};

}  // namespace vozelo::plataforma
