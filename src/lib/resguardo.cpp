#include "lib/resguardo.hpp"

#include <system_error>

#include <fmt/format.h>

#include "base/arquivo.hpp"
#include "base/json.hpp"
#include "base/tempo.hpp"
#include "lib/diario.hpp"

namespace vozelo::lib {
namespace {

namespace fs = std::filesystem;

bool copiar(const fs::path& de, const fs::path& para) {
  auto conteudo = base::ler_arquivo(de);
  if (!conteudo) return false;
  return base::escrever_atomico(para, *conteudo).has_value();
}

// A JSON file of the nine that no longer reads as JSON. Other files are never judged.
bool danificado(const fs::path& caminho, std::string_view nome) {
  if (!nome.ends_with(".json")) return false;
  auto conteudo = base::ler_arquivo(caminho);
  if (!conteudo) return false;  // unreadable now: leave it to the loader
  return !base::json::ler(base::sem_bom(*conteudo)).has_value();
}

}  // namespace

fs::path pasta_de_resguardo(const fs::path& pasta_de_dados) {
  const fs::path pai = pasta_de_dados.parent_path();
  if (pai.empty() || pai == pasta_de_dados) return {};
  return pai / "Vozelo";
}

void copiar_para_resguardo(const fs::path& pasta_de_dados, std::string_view nome) {
  const fs::path resguardo = pasta_de_resguardo(pasta_de_dados);
  if (resguardo.empty() || !base::criar_pasta(resguardo)) return;
  copiar(pasta_de_dados / nome, resguardo / nome);
}

int resguardar_tudo(const fs::path& pasta_de_dados) {
  const fs::path resguardo = pasta_de_resguardo(pasta_de_dados);
  if (resguardo.empty()) return 0;
  int copiados = 0;
  for (const std::string_view nome : arquivos_resguardados) {
    const fs::path origem = pasta_de_dados / nome;
    if (!base::existe(origem)) continue;
    if (danificado(origem, nome)) {
      const std::string aparte = fmt::format("{}.danificado-{}", nome, base::agora_em_segundos());
      std::error_code ec;
      fs::rename(origem, pasta_de_dados / aparte, ec);
      if (!ec) escrever_no_diario(fmt::format("[resguardo] {} estava danificado; guardei como {}", nome, aparte));
      continue;
    }
    if (!base::criar_pasta(resguardo)) return copiados;
    if (copiar(origem, resguardo / nome)) ++copiados;
  }
  return copiados;
}

int restaurar_resguardo(const fs::path& pasta_de_dados) {
  const fs::path resguardo = pasta_de_resguardo(pasta_de_dados);
  if (resguardo.empty()) return 0;
  for (const std::string_view nome : arquivos_resguardados)
    if (base::existe(pasta_de_dados / nome)) return 0;
  if (!base::criar_pasta(pasta_de_dados)) return 0;
  int restaurados = 0;
  for (const std::string_view nome : arquivos_resguardados) {
    const fs::path origem = resguardo / nome;
    if (base::existe(origem) && copiar(origem, pasta_de_dados / nome)) ++restaurados;
  }
  return restaurados;
}

}  // namespace vozelo::lib
