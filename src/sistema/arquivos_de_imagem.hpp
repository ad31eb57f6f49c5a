// Where the image commands write: the file name a page proposes for the downloads folder, a write there that
// never replaces an existing file, and the record of the paths the native save dialog returned in this run
// (the only paths a page may name for a write). Any thread.
#pragma once

#include <expected>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace vozelo::sistema {

inline constexpr std::string_view kNomePadrao = "vozelo.png";

// Keeps, in order, the letters and digits (Unicode) and "-", "." and "_" of `nome`; "vozelo.png" when nothing
// is left, or when only dots are (".." must never name the folder above).
std::string nome_para_downloads(std::string_view nome);

// Writes `bytes` into `pasta` under `nome`, or, when a file of that name is there, under the first free name
// "base-2.ext", "base-3.ext", ... (created exclusively, so a file that appears meanwhile is never replaced).
// The folder is created with its parents when missing. Returns the written path. Failure: the system's text;
// a file this call created is removed again.
std::expected<std::filesystem::path, std::string> gravar_sem_substituir(const std::filesystem::path& pasta,
                                                                        std::string_view nome, std::string_view bytes);

// The paths the save dialog answered with in this run. A path counts only as the exact text the dialog gave.
class CaminhosDoDialogo {
 public:
  void anotar(const std::filesystem::path& caminho) {
    std::lock_guard t(m_);
    caminhos_.insert(caminho.native());
  }
  // `caminho` as the page sends it: UTF-8 text.
  bool contem(std::string_view caminho) const {
    const std::filesystem::path p(std::u8string(caminho.begin(), caminho.end()));
    std::lock_guard t(m_);
    return caminhos_.contains(p.native());
  }

 private:
  mutable std::mutex m_;
  std::set<std::filesystem::path::string_type, std::less<>> caminhos_;
};

}  // namespace vozelo::sistema
