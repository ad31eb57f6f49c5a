// The application description: what is fixed when the program is built (identifier, name, version, the one
// configured window, the pages, which windows may use the shell's facilities). `rodar_app` builds it on a
// thread of its own with an 8 MiB stack and waits for it before the loop starts. Pure; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "plataforma/janelas.hpp"

namespace vozelo::app {

inline constexpr std::size_t kPilhaDaDescricao = 8'388'608;
inline constexpr const char* kLinhaDaDescricao = "vozelo-descricao";

struct DescricaoDoApp {
  std::string identificador;
  std::string nome;
  std::string versao;
  std::vector<plataforma::AtributosDeJanela> janelas;  // created by the loop when it is ready
  std::vector<std::string> paginas;
  std::vector<std::string> janelas_com_facilidades;
};

DescricaoDoApp descrever_app();

}  // namespace vozelo::app
