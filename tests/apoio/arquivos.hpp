// Reading a file whole in a test: its bytes, or an empty text when it cannot be read (a test that must tell
// the two apart checks the file's existence itself).
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vozelo::teste {

inline std::string ler(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace vozelo::teste
