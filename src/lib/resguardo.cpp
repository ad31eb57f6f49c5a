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
#include "base/protegido.hpp"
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

// What this run holds: the files nothing may write over, each with the text a refused save gives, and the
// damaged backups to be set aside before the first copy over them.
struct Retidos {
  std::map<fs::path, std::string> textos;
  std::set<fs::path> danificados;
};
base::TravaOrdenada trava_dos_retidos{base::ordem::resguardo_retidos};
Retidos& retidos() {
  static Retidos r;
  return r;
}

// One backup copy at a time, so the start-up's refresh and a writer's copy never cross (the later one
// always reads the file as it is then).
base::TravaOrdenada trava_das_copias{base::ordem::resguardo_copias};

base::TravaOrdenada trava_dos_adiados{base::ordem::resguardo_adiados};
std::map<fs::path, DeclaracaoDeLoja>& adiados_() {
  static std::map<fs::path, DeclaracaoDeLoja> leituras;
  return leituras;
}

std::string nome_de(const fs::path& caminho) {
  const std::u8string nome = caminho.filename().u8string();
  return std::string(reinterpret_cast<const char*>(nome.data()), nome.size());
}

void reter(const fs::path& caminho, std::string texto) {
  std::lock_guard t(trava_dos_retidos);
  retidos().textos.try_emplace(caminho.lexically_normal(), std::move(texto));
}

std::string texto_do_retido(std::string_view nome) {
  return fmt::format("não consegui ler {} e não gravo por cima dele, para não perder o que ele guarda", nome);
}

// A save of a file whose good copy is a backup that cannot be read would start from nothing, and its copy
// would then replace that backup once it reads again.
std::string texto_da_copia_retida(std::string_view nome) {
  return fmt::format(
      "não consegui ler a cópia de {0} no resguardo e a deixei como está; não gravo {0} enquanto não conseguir "
      "lê-la, para não perder o que ela guarda",
      nome);
}

// A backup whose bytes cannot be read (no right to read them, a folder in its place, the disk) stays as it is
// and nothing writes over it in this run; the next start tries it again. `sem_o_arquivo`: the file in place
// did not come back either, so its saves are refused too.
void reter_copia(const fs::path& arquivo, const fs::path& copia, std::string_view erro, bool sem_o_arquivo) {
  const std::string nome = nome_de(arquivo);
  reter(copia, texto_da_copia_retida(nome));
  if (sem_o_arquivo) reter(arquivo, texto_da_copia_retida(nome));
  escrever_no_diario(fmt::format("[resguardo] a copia de {} no resguardo nao le ({}); fica como esta e nada grava "
                                 "por cima dela{}",
                                 nome, erro, sem_o_arquivo ? fmt::format(" nem de {}", nome) : std::string()));
}

bool retida(const fs::path& caminho) {
  std::lock_guard t(trava_dos_retidos);
  return retidos().textos.contains(caminho.lexically_normal());
}

// Whether a backup may be written over now: a damaged one is set aside first (once); one that cannot be set
// aside is held. Under the copies' lock.
bool liberar_copia(const fs::path& copia) {
  {
    std::lock_guard t(trava_dos_retidos);
    if (!retidos().danificados.erase(copia.lexically_normal())) return true;
  }
  if (!base::existe(copia)) return true;
  const auto aparte = base::por_de_lado(copia, base::agora_em_segundos());
  if (!aparte) {
    escrever_no_diario(fmt::format("[resguardo] nao consegui guardar de lado a copia danificada de {} ({}); fica "
                                   "como esta e nada grava por cima dela",
                                   nome_de(copia), aparte.error()));
    reter(copia, texto_da_copia_retida(nome_de(copia)));
    return false;
  }
  escrever_no_diario(fmt::format("[resguardo] a copia de {} no resguardo estava danificada; guardei como {}",
                                 nome_de(copia), *aparte));
  return true;
}

// Sets a file that does not read aside, whatever keeps it from reading (damaged bytes, a record that does
// not read, no right to read it, a folder in its place, the disk), then puts the backup's copy in place of a
// missing one when that copy reads. What cannot be set aside stays where it is, and neither it nor its backup
// is written over in this run; a good backup that could not be put back is not written over either. A
// backup that does not read is never written over by what the program starts with instead: one whose bytes
// cannot be read is held (with the file, when that did not come back), a damaged one goes aside before the
// first copy over it.
Situacao devolver_copia_boa(const fs::path& pasta_de_dados, const fs::path& resguardo, const DeclaracaoDeLoja& l) {
  const std::string_view nome = l.nome_do_arquivo;
  const fs::path arquivo = pasta_de_dados / nome;
  const fs::path copia = resguardo.empty() ? fs::path() : resguardo / nome;
  if (base::existe(arquivo)) {
    if (l.julgar(pasta_de_dados)) {
      if (!copia.empty() && base::existe(copia))
        if (const auto abre = base::abrir_para_ler(copia); !abre) reter_copia(arquivo, copia, abre.error(), false);
      return Situacao::le;
    }
    const auto bytes = base::ler_arquivo(arquivo);
    const std::string como = bytes ? std::string("estava danificado") : fmt::format("nao le ({})", bytes.error());
    const auto aparte = por_de_lado_ou_reter(pasta_de_dados, nome, como, base::agora_em_segundos());
    if (!aparte) return Situacao::fora;
    escrever_no_diario(fmt::format("[resguardo] {} {}; guardei como {}", nome, como, *aparte));
  }
  if (copia.empty() || !base::existe(copia)) return Situacao::fora;
  if (!l.julgar(resguardo)) {
    if (const auto bytes = base::ler_arquivo(copia); !bytes) {
      reter_copia(arquivo, copia, bytes.error(), true);
    } else {
      std::lock_guard t(trava_dos_retidos);
      retidos().danificados.insert(copia.lexically_normal());
    }
    return Situacao::fora;
  }
  if (!copiar(copia, arquivo)) {
    escrever_no_diario(
        fmt::format("[resguardo] nao consegui devolver a copia boa de {}; ela fica guardada no resguardo", nome));
    reter(copia, texto_do_retido(nome));
    return Situacao::fora;
  }
  escrever_no_diario(fmt::format("[resguardo] devolvi {} da copia do resguardo", nome));
  return Situacao::devolvida;
}

}  // namespace

fs::path pasta_de_resguardo(const fs::path& pasta_de_dados) {
  const fs::path pai = pasta_de_dados.parent_path();
  if (pai.empty() || pai == pasta_de_dados) return {};
  return pai / "Vozelo";
}

bool gravacao_retida(const fs::path& caminho) { return retida(caminho); }

std::vector<std::string> motivos_retidos_em(const fs::path& pasta) {
  const fs::path aqui = pasta.lexically_normal();
  std::vector<std::string> motivos;
  std::lock_guard t(trava_dos_retidos);
  for (const auto& [caminho, texto] : retidos().textos)
    if (caminho.parent_path() == aqui) motivos.push_back(texto);  // the map's order: by name
  return motivos;
}

std::expected<std::string, std::string> por_de_lado_ou_reter(const fs::path& pasta_de_dados, std::string_view nome,
                                                             std::string_view como, std::uint64_t agora_em_segundos) {
  const fs::path arquivo = pasta_de_dados / nome;
  auto aparte = base::por_de_lado(arquivo, agora_em_segundos);
  if (aparte) return aparte;
  escrever_no_diario(fmt::format(
      "[resguardo] {} {} e nao consegui guardar de lado ({}); fica como esta e nada grava por cima dele", nome, como,
      aparte.error()));
  reter(arquivo, texto_do_retido(nome));
  if (const fs::path resguardo = pasta_de_resguardo(pasta_de_dados); !resguardo.empty())
    reter(resguardo / nome, texto_do_retido(nome));
  return std::unexpected(texto_do_retido(nome));
}

std::optional<std::string> motivo_da_retencao(const fs::path& caminho) {
  std::lock_guard t(trava_dos_retidos);
  const auto achado = retidos().textos.find(caminho.lexically_normal());
  if (achado == retidos().textos.end()) return std::nullopt;
  return achado->second;
}

void copiar_para_resguardo(const fs::path& pasta_de_dados, std::string_view nome) {
  const fs::path resguardo = pasta_de_resguardo(pasta_de_dados);
  if (resguardo.empty() || retida(resguardo / nome) || !base::criar_pasta(resguardo)) return;
  std::lock_guard t(trava_das_copias);
  if (liberar_copia(resguardo / nome)) copiar(pasta_de_dados / nome, resguardo / nome);
}

namespace {

bool com_a_pasta(const DeclaracaoDeLoja& loja) { return loja.resguardo == ResguardoDaLoja::copia_e_pasta; }

}  // namespace

std::vector<DeclaracaoDeLoja> julgar_na_partida(const fs::path& pasta_de_dados, std::span<const DeclaracaoDeLoja> lojas) {
  const fs::path resguardo = pasta_de_resguardo(pasta_de_dados);
  std::vector<DeclaracaoDeLoja> para_copiar;
  for (const DeclaracaoDeLoja& l : lojas) {
    if (l.julgamento != JulgamentoDaLoja::na_partida || !l.julgar) continue;
    // Read in place: the backup takes it, without asking its judge again. Put back: it is the backup's own
    // copy. Neither: nothing of it may reach the backup.
    if (devolver_copia_boa(pasta_de_dados, resguardo, l) == Situacao::le)
      para_copiar.push_back({l.nome_do_arquivo, {}, l.resguardo, l.julgamento});
  }
  std::lock_guard t(trava_dos_adiados);
  for (const DeclaracaoDeLoja& l : lojas) {
    if (!l.julgar) {
      para_copiar.push_back(l);
    } else if (l.julgamento == JulgamentoDaLoja::no_primeiro_uso) {
      adiados_().insert_or_assign((pasta_de_dados / l.nome_do_arquivo).lexically_normal(), l);
      para_copiar.push_back(l);
    }
  }
  return para_copiar;
}

int atualizar_resguardo(const fs::path& pasta_de_dados, std::span<const DeclaracaoDeLoja> lojas) {
  const fs::path resguardo = pasta_de_resguardo(pasta_de_dados);
  if (resguardo.empty()) return 0;
  int copiados = 0;
  for (const DeclaracaoDeLoja& l : lojas) {
    if (!com_a_pasta(l)) continue;
    const std::string_view nome = l.nome_do_arquivo;
    std::lock_guard t(trava_das_copias);
    const auto bytes = base::ler_arquivo(pasta_de_dados / nome);
    if (!bytes) continue;
    // The same bytes as the backup's: nothing to write (the common case at every start).
    const auto copia = base::ler_arquivo(resguardo / nome);
    if (copia && *copia == *bytes) {
      ++copiados;
      continue;
    }
    if (retida(resguardo / nome)) continue;
    if (!copia && base::existe(resguardo / nome)) {
      reter_copia(pasta_de_dados / nome, resguardo / nome, copia.error(), false);
      continue;
    }
    if (l.julgar && !l.julgar(pasta_de_dados)) continue;
    if (!base::criar_pasta(resguardo) || !liberar_copia(resguardo / nome)) continue;
    if (base::escrever_atomico(resguardo / nome, *bytes)) ++copiados;
  }
  return copiados;
}

bool julgar_se_adiado(const fs::path& pasta_de_dados, std::string_view nome) {
  std::optional<DeclaracaoDeLoja> loja;
  {
    std::lock_guard t(trava_dos_adiados);
    const auto achado = adiados_().find((pasta_de_dados / nome).lexically_normal());
    if (achado == adiados_().end()) return false;
    loja = std::move(achado->second);
    adiados_().erase(achado);
  }
  std::lock_guard t(trava_das_copias);
  return devolver_copia_boa(pasta_de_dados, pasta_de_resguardo(pasta_de_dados), *loja) == Situacao::devolvida;
}

int resguardar_tudo(const fs::path& pasta_de_dados, std::span<const DeclaracaoDeLoja> lojas) {
  std::vector<DeclaracaoDeLoja> agora(lojas.begin(), lojas.end());
  for (DeclaracaoDeLoja& l : agora) l.julgamento = JulgamentoDaLoja::na_partida;
  return atualizar_resguardo(pasta_de_dados, julgar_na_partida(pasta_de_dados, agora));
}

int restaurar_resguardo(const fs::path& pasta_de_dados, std::span<const DeclaracaoDeLoja> lojas) {
  const fs::path resguardo = pasta_de_resguardo(pasta_de_dados);
  if (resguardo.empty()) return 0;
  for (const DeclaracaoDeLoja& l : lojas)
    if (com_a_pasta(l) && base::existe(pasta_de_dados / l.nome_do_arquivo)) return 0;
  if (!base::criar_pasta(pasta_de_dados)) return 0;
  int restaurados = 0;
  for (const DeclaracaoDeLoja& l : lojas) {
    if (!com_a_pasta(l)) continue;
    const fs::path origem = resguardo / l.nome_do_arquivo;
    if (base::existe(origem) && copiar(origem, pasta_de_dados / l.nome_do_arquivo)) ++restaurados;
  }
  return restaurados;
}

}  // namespace vozelo::lib
