// Reading a file whole in a test: its bytes, or an empty text when it cannot be read (a test that must tell
// the two apart checks the file's existence itself). The names in a folder (none when it cannot be listed).
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace vozelo::teste {

inline std::string ler(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline std::set<std::string> nomes_em(const std::filesystem::path& pasta) {
  std::set<std::string> nomes;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(pasta, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    nomes.insert(it->path().filename().string());
  return nomes;
}

}  // namespace vozelo::teste
