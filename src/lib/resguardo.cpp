#include "lib/resguardo.hpp"

#include <algorithm>
#include <system_error>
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

const LeituraDeArquivo* leitura_de(std::span<const LeituraDeArquivo> leituras, std::string_view nome) {
  for (const LeituraDeArquivo& l : leituras)
    if (l.nome == nome) return &l;
  return nullptr;
}

bool le(const LeituraDeArquivo* leitura, const fs::path& pasta, std::string_view nome) {
  if (leitura) return leitura->le(pasta);
  return base::ler_arquivo(pasta / nome).has_value();
}

// Sets a file that does not read aside, then puts the backup's copy in place of a missing one when that copy
// reads. True when the copy was put back. A file whose bytes cannot be read now (rights, a folder in its
// place) is left to its loader: renaming it would not make it read, and it may still hold the user's data.
bool devolver_copia_boa(const fs::path& pasta_de_dados, const fs::path& resguardo, const LeituraDeArquivo& l) {
  const fs::path arquivo = pasta_de_dados / l.nome;
  if (base::existe(arquivo)) {
    if (!base::ler_arquivo(arquivo) || l.le(pasta_de_dados)) return false;
    const std::string aparte = fmt::format("{}.danificado-{}", l.nome, base::agora_em_segundos());
    std::error_code ec;
    fs::rename(arquivo, pasta_de_dados / aparte, ec);
    if (ec) {
      escrever_no_diario(fmt::format("[resguardo] {} estava danificado e nao consegui guardar de lado: {}", l.nome,
                                     ec.message()));
      return false;
    }
    escrever_no_diario(fmt::format("[resguardo] {} estava danificado; guardei como {}", l.nome, aparte));
  }
  if (resguardo.empty() || !base::existe(resguardo / l.nome) || !l.le(resguardo)) return false;
  if (!copiar(resguardo / l.nome, arquivo)) {
    escrever_no_diario(fmt::format("[resguardo] nao consegui devolver a copia boa de {}", l.nome));
    return false;
  }
  escrever_no_diario(fmt::format("[resguardo] devolvi {} da copia do resguardo", l.nome));
  return true;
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
  std::vector<std::string_view> devolvidos;
  for (const LeituraDeArquivo& l : leituras)
    if (devolver_copia_boa(pasta_de_dados, resguardo, l)) devolvidos.push_back(l.nome);
  if (resguardo.empty()) return 0;
  int copiados = 0;
  for (const std::string_view nome : arquivos_resguardados) {
    const fs::path origem = pasta_de_dados / nome;
    if (std::ranges::find(devolvidos, nome) != devolvidos.end()) continue;  // it is the backup's own copy
    if (!base::existe(origem) || !le(leitura_de(leituras, nome), pasta_de_dados, nome)) continue;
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
