// Starts the clipboard keeper (`vozelo-guarda-area`) as the program ends and hands it the serialized content
// on its standard input; waits at most `limite` for its word that it owns the clipboard. The keeper runs in a
// session of its own (a signal to the program's group does not reach it) holding nothing of ours but the two
// pipes (its standard input and output) and the program's error output: every other descriptor is closed
// before its image starts, so it keeps no file of the data folder open (an unmount waits for nothing).
//
// Threads: any; blocks for the write and at most `limite` for the answer.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace vozelo::plataforma::linux {

inline constexpr const char* kProgramaDaGuarda = "vozelo-guarda-area";

std::expected<void, std::string> entregar_a_guarda(const std::filesystem::path& programa, std::string_view conteudo,
                                                   std::chrono::milliseconds limite);

}  // namespace vozelo::plataforma::linux
