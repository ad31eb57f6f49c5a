// The processes a program started, read from /proc: every descendant of a process id with its command name
// (the kernel's, cut at 15 bytes), and how much memory a process holds. Linux only; any thread.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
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

// The descendants of `raiz` (children, their children, ...).
inline std::vector<Processo> descendentes(pid_t raiz) {
  const auto todos = processos_do_sistema();
  std::multimap<pid_t, const Processo*> filhos;
  for (const auto& p : todos) filhos.emplace(p.pai, &p);
  std::vector<Processo> achados;
  std::vector<pid_t> pendentes{raiz};
  while (!pendentes.empty()) {
    const pid_t pai = pendentes.back();
    pendentes.pop_back();
    auto [de, ate] = filhos.equal_range(pai);
    for (auto it = de; it != ate; ++it) {
      achados.push_back(*it->second);
      pendentes.push_back(it->second->pid);
    }
  }
  return achados;
}

// The descendants of `raiz` named `nome`.
inline std::size_t descendentes_chamados(pid_t raiz, std::string_view nome) {
  std::size_t achados = 0;
  for (const auto& p : descendentes(raiz)) achados += p.nome == nome;
  return achados;
}

// A process's resident memory, in KiB: its proportional share (PSS) and its resident pages (RSS) from
// smaps_rollup, and its own anonymous pages (RssAnon: heaps, stacks) from status. Zeros for a process gone.
struct Memoria {
  std::uint64_t pss = 0, rss = 0, anonima = 0;
  Memoria& operator+=(const Memoria& m) {
    pss += m.pss;
    rss += m.rss;
    anonima += m.anonima;
    return *this;
  }
};

inline Memoria memoria_de(pid_t pid) {
  Memoria m;
  const auto campo = [](const std::filesystem::path& arquivo, std::string_view nome) {
    std::ifstream f(arquivo);
    for (std::string linha; std::getline(f, linha);)
      if (linha.starts_with(nome) && linha.size() > nome.size() && linha[nome.size()] == ':')
        return static_cast<std::uint64_t>(std::stoull(linha.substr(nome.size() + 1)));
    return std::uint64_t{0};
  };
  const std::filesystem::path proc = "/proc/" + std::to_string(pid);
  m.pss = campo(proc / "smaps_rollup", "Pss");
  m.rss = campo(proc / "smaps_rollup", "Rss");
  m.anonima = campo(proc / "status", "RssAnon");
  return m;
}

// The memory of the descendants of `raiz` named `nome`, summed.
inline Memoria memoria_dos_descendentes(pid_t raiz, std::string_view nome) {
  Memoria m;
  for (const auto& p : descendentes(raiz))
    if (p.nome == nome) m += memoria_de(p.pid);
  return m;
}

}  // namespace vozelo::teste
