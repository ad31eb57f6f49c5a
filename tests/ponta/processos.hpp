// The processes a program started, read from /proc: every descendant of a process id with its command name
// (the kernel's, cut at 15 bytes). Linux only; any thread.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vozelo::teste {

struct Processo {
  pid_t pid = 0;
  pid_t pai = 0;
  std::string nome;
};

inline std::vector<Processo> processos_do_sistema() {
  std::vector<Processo> todos;
  std::error_code erro;
  for (const auto& e : std::filesystem::directory_iterator("/proc", erro)) {
    const std::string n = e.path().filename().string();
    if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream f(e.path() / "stat");
    std::string linha;
    if (!std::getline(f, linha)) continue;
    // "PID (NAME) STATE PPID ...": the name may hold spaces and parentheses, so it ends at the last ')'.
    const auto abre = linha.find('('), fecha = linha.rfind(')');
    if (abre == std::string::npos || fecha == std::string::npos || fecha + 4 > linha.size()) continue;
    Processo p;
    p.pid = static_cast<pid_t>(std::stol(n));
    p.nome = linha.substr(abre + 1, fecha - abre - 1);
    p.pai = static_cast<pid_t>(std::stol(linha.substr(fecha + 4)));
    todos.push_back(std::move(p));
  }
  return todos;
}

// The descendants of `raiz` named `nome` (children, their children, ...).
inline std::size_t descendentes_chamados(pid_t raiz, std::string_view nome) {
  const auto todos = processos_do_sistema();
  std::multimap<pid_t, const Processo*> filhos;
  for (const auto& p : todos) filhos.emplace(p.pai, &p);
  std::size_t achados = 0;
  std::vector<pid_t> pendentes{raiz};
  while (!pendentes.empty()) {
    const pid_t pai = pendentes.back();
    pendentes.pop_back();
    auto [de, ate] = filhos.equal_range(pai);
    for (auto it = de; it != ate; ++it) {
      if (it->second->nome == nome) ++achados;
      pendentes.push_back(it->second->pid);
    }
  }
  return achados;
}

}  // namespace vozelo::teste
