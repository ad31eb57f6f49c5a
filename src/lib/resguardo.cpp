#include "lib/resguardo.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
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

std::mutex trava_dos_retidos;
std::set<fs::path>& retidos() {
  static std::set<fs::path> caminhos;
  return caminhos;
}

// One backup copy at a time, so the start-up's refresh and a writer's copy never cross (the later one
// always reads the file as it is then).
std::mutex trava_das_copias;

std::mutex trava_dos_adiados;
std::map<fs::path, LeituraDeArquivo>& adiados_() {
  static std::map<fs::path, LeituraDeArquivo> leituras;
  return leituras;
}

void reter(const fs::path& caminho) {
  std::lock_guard t(trava_dos_retidos);
  retidos().insert(caminho.lexically_normal());
}

// Sets a file that does not read aside, whatever keeps it from reading (damaged bytes, a record that does
// not read, no right to read it, a folder in its place, the disk), then puts the backup's copy in place of a
// missing one when that copy reads. What cannot be set aside stays where it is, and neither it nor its backup
// is written over in this run; a good backup that could not be put back is not written over either.
Situacao devolver_copia_boa(const fs::path& pasta_de_dados, const fs::path& resguardo, const LeituraDeArquivo& l) {
  const fs::path arquivo = pasta_de_dados / l.nome;
  if (base::existe(arquivo)) {
    if (l.le(pasta_de_dados)) return Situacao::le;
    const auto bytes = base::ler_arquivo(arquivo);
    const std::string como = bytes ? std::string("estava danificado") : fmt::format("nao le ({})", bytes.error());
    const auto aparte = base::por_de_lado(arquivo, base::agora_em_segundos());
    if (!aparte) {
      escrever_no_diario(fmt::format(
          "[resguardo] {} {} e nao consegui guardar de lado ({}); fica como esta e nada grava por cima dele", l.nome,
          como, aparte.error()));
      reter(arquivo);
      if (!resguardo.empty()) reter(resguardo / l.nome);
      return Situacao::fora;
    }
    escrever_no_diario(fmt::format("[resguardo] {} {}; guardei como {}", l.nome, como, *aparte));
  }
  if (resguardo.empty() || !base::existe(resguardo / l.nome) || !l.le(resguardo)) return Situacao::fora;
  if (!copiar(resguardo / l.nome, arquivo)) {
    escrever_no_diario(
        fmt::format("[resguardo] nao consegui devolver a copia boa de {}; ela fica guardada no resguardo", l.nome));
    reter(resguardo / l.nome);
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

bool gravacao_retida(const fs::path& caminho) {
  std::lock_guard t(trava_dos_retidos);
  return retidos().contains(caminho.lexically_normal());
}

void copiar_para_resguardo(const fs::path& pasta_de_dados, std::string_view nome) {
  const fs::path resguardo = pasta_de_resguardo(pasta_de_dados);
  if (resguardo.empty() || gravacao_retida(resguardo / nome) || !base::criar_pasta(resguardo)) return;
  std::lock_guard t(trava_das_copias);
  copiar(pasta_de_dados / nome, resguardo / nome);
}

std::vector<LeituraDeArquivo> julgar_na_partida(const fs::path& pasta_de_dados, std::span<const LeituraDeArquivo> agora,
                                                std::span<const LeituraDeArquivo> adiados) {
  const fs::path resguardo = pasta_de_resguardo(pasta_de_dados);
  std::vector<LeituraDeArquivo> para_copiar;
  for (const LeituraDeArquivo& l : agora) {
    // Read in place: the backup takes it, without asking its reader again. Put back: it is the backup's own
    // copy. Neither: nothing of it may reach the backup.
    if (devolver_copia_boa(pasta_de_dados, resguardo, l) == Situacao::le) para_copiar.push_back({l.nome, {}});
  }
  {
    std::lock_guard t(trava_dos_adiados);
    for (const LeituraDeArquivo& l : adiados) {
      adiados_().insert_or_assign((pasta_de_dados / l.nome).lexically_normal(), l);
      para_copiar.push_back(l);
    }
  }
  return para_copiar;
}

int atualizar_resguardo(const fs::path& pasta_de_dados, std::span<const LeituraDeArquivo> leituras) {
  const fs::path resguardo = pasta_de_resguardo(pasta_de_dados);
  if (resguardo.empty()) return 0;
  int copiados = 0;
  for (const LeituraDeArquivo& l : leituras) {
    if (std::ranges::find(arquivos_resguardados, l.nome) == arquivos_resguardados.end()) continue;
    std::lock_guard t(trava_das_copias);
    const auto bytes = base::ler_arquivo(pasta_de_dados / l.nome);
    if (!bytes) continue;
    // The same bytes as the backup's: nothing to write (the common case at every start).
    if (const auto copia = base::ler_arquivo(resguardo / l.nome); copia && *copia == *bytes) {
      ++copiados;
      continue;
    }
    if (l.le && !l.le(pasta_de_dados)) continue;
    if (gravacao_retida(resguardo / l.nome) || !base::criar_pasta(resguardo)) continue;
    if (base::escrever_atomico(resguardo / l.nome, *bytes)) ++copiados;
  }
  return copiados;
}

bool julgar_se_adiado(const fs::path& pasta_de_dados, std::string_view nome) {
  std::optional<LeituraDeArquivo> leitura;
  {
    std::lock_guard t(trava_dos_adiados);
    const auto achado = adiados_().find((pasta_de_dados / nome).lexically_normal());
    if (achado == adiados_().end()) return false;
    leitura = std::move(achado->second);
    adiados_().erase(achado);
  }
  std::lock_guard t(trava_das_copias);
  return devolver_copia_boa(pasta_de_dados, pasta_de_resguardo(pasta_de_dados), *leitura) == Situacao::devolvida;
}

int resguardar_tudo(const fs::path& pasta_de_dados, std::span<const LeituraDeArquivo> leituras) {
  std::vector<LeituraDeArquivo> para_copiar = julgar_na_partida(pasta_de_dados, leituras, {});
  // The nine without a reader of their own: taken when their bytes can be read.
  for (const std::string_view nome : arquivos_resguardados)
    if (std::ranges::find(leituras, nome, &LeituraDeArquivo::nome) == leituras.end())
      para_copiar.push_back({nome, {}});
  return atualizar_resguardo(pasta_de_dados, para_copiar);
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
