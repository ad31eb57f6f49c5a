#include "lib/resguardo.hpp"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/arquivo.hpp"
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

enum class Situacao {
  le,         // the file reads in place
  devolvida,  // the backup's copy was put in its place
  fora,       // missing, damaged or unreadable, and no good copy came back
};

// Sets a file that does not read aside, then puts the backup's copy in place of a missing one when that copy
// reads. A file whose bytes cannot be read now (rights, a folder in its place) is left to its loader:
// renaming it would not make it read, and it may still hold the user's data.
Situacao devolver_copia_boa(const fs::path& pasta_de_dados, const fs::path& resguardo, const LeituraDeArquivo& l) {
  const fs::path arquivo = pasta_de_dados / l.nome;
  if (base::existe(arquivo)) {
    if (l.le(pasta_de_dados)) return Situacao::le;
    if (!base::ler_arquivo(arquivo)) return Situacao::fora;
    const std::string aparte = fmt::format("{}.danificado-{}", l.nome, base::agora_em_segundos());
    std::error_code ec;
    fs::rename(arquivo, pasta_de_dados / aparte, ec);
    if (ec) {
      escrever_no_diario(fmt::format("[resguardo] {} estava danificado e nao consegui guardar de lado: {}", l.nome,
                                     ec.message()));
      return Situacao::fora;
    }
    escrever_no_diario(fmt::format("[resguardo] {} estava danificado; guardei como {}", l.nome, aparte));
  }
  if (resguardo.empty() || !base::existe(resguardo / l.nome) || !l.le(resguardo)) return Situacao::fora;
  if (!copiar(resguardo / l.nome, arquivo)) {
    escrever_no_diario(fmt::format("[resguardo] nao consegui devolver a copia boa de {}", l.nome));
    return Situacao::fora;
  }
  escrever_no_diario(fmt::format("[resguardo] devolvi {} da copia do resguardo", l.nome));
  return Situacao::devolvida;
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

int resguardar_tudo(const fs::path& pasta_de_dados, std::span<const LeituraDeArquivo> leituras) {
  const fs::path resguardo = pasta_de_resguardo(pasta_de_dados);
  std::vector<std::pair<std::string_view, Situacao>> julgados;
  for (const LeituraDeArquivo& l : leituras)
    julgados.emplace_back(l.nome, devolver_copia_boa(pasta_de_dados, resguardo, l));
  if (resguardo.empty()) return 0;
  int copiados = 0;
  for (const std::string_view nome : arquivos_resguardados) {
    const fs::path origem = pasta_de_dados / nome;
    // Only a file that reads goes to the backup; one just put back is the backup's own copy already.
    const auto julgado = std::ranges::find(julgados, nome, &std::pair<std::string_view, Situacao>::first);
    const bool copiar_este = julgado != julgados.end() ? julgado->second == Situacao::le
                                                       : base::existe(origem) && base::ler_arquivo(origem).has_value();
    if (!copiar_este) continue;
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
