// A fresh folder under the system's temporary folder, removed with everything in it at the end of the test.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include "base/arquivo.hpp"
#include "base/chave_unica.hpp"

namespace vozelo::teste {

// Owns one uniquely named directory for the object's lifetime; operator/ builds paths under it,
// and the read and write helpers take such full paths, not names relative to the folder.
class PastaTemporaria {
 public:
  PastaTemporaria()
      : raiz_(std::filesystem::temp_directory_path() / ("vozelo-teste-" + base::chave_unica())) {
    std::filesystem::create_directories(raiz_);
  }
  ~PastaTemporaria() {
    std::error_code ec;
    // With the error code a failed removal is ignored; an exception leaving a destructor would end
    // the test program.
    std::filesystem::remove_all(raiz_, ec);
  }
  // A copy's destructor would delete the folder while the other object still used it.
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;

  const std::filesystem::path& caminho() const { return raiz_; }
  std::filesystem::path operator/(const std::string& nome) const { return raiz_ / nome; }

  void escrever(const std::filesystem::path& caminho, const std::string& conteudo) const {
    std::filesystem::create_directories(caminho.parent_path());
    (void)base::escrever_atomico(caminho, conteudo);
  }
  // A failed read gives "<ausente>", which a test can tell from an empty file.
  std::string ler(const std::filesystem::path& caminho) const { return base::ler_arquivo(caminho).value_or("<ausente>"); }

 private:
  std::filesystem::path raiz_;
};

}  // namespace vozelo::teste
