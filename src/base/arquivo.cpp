/*
 * Reads, replaces, sets aside and cleans up files, turning system error codes into short user
 * messages on the way. A write fills a fresh temporary file beside the target, syncs and closes
 * it, and only then renames it over the old one. Names made by the writer are the ones the cleanup
 * recognises, so the two formats must change together. Failures mostly pass through one function
 * that sends the system's wording to an optional reporter and returns the user's text. The
 * reporter and the temporary-name counter are the only shared state, both atomic.
 */
#include "base/arquivo.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "base/disco.hpp"

namespace vozelo::base {
namespace {

// Closes on every exit path but discards the result of fclose, so code that must know whether the
// close worked has to release the handle and close it itself.
struct FechaArquivo {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Arquivo = std::unique_ptr<std::FILE, FechaArquivo>;

std::error_code do_errno(int e) { return std::error_code(e, std::generic_category()); }

Arquivo abrir(const fs::path& caminho, const char* modo) {
  return Arquivo(abrir_arquivo(caminho, modo));
}

// Atomic, so threads writing at the same time in this process draw different numbers for their
// temporary names.
std::atomic<unsigned> contador_temporario{0};
std::atomic<RelatoDoDisco> relato_do_disco{nullptr};

// Goes through u8string so the bytes placed in messages are UTF-8 whatever the platform's narrow
// encoding.
std::string nome_de(const fs::path& caminho) {
  const std::u8string nome = caminho.filename().u8string();
  return std::string(reinterpret_cast<const char*>(nome.data()), nome.size());
}

}  // namespace

std::string texto_do_disco(std::error_code erro) {
  // Maps a platform-specific code to its portable errno condition, where one exists, so a single
  // switch serves every system.
  const std::error_condition c = erro.default_error_condition();
  if (c.category() == std::generic_category()) {
    switch (c.value()) {
      case ENOSPC: return "não há espaço livre no disco";
#ifdef EDQUOT
      case EDQUOT: return "acabou a cota de disco do seu usuário";
#endif
      case EROFS: return "o disco está protegido contra gravação";
      case EACCES:
      case EPERM: return "sem permissão para usar o arquivo";
      case EIO: return "o disco falhou ao ler ou gravar";
      case ENOENT: return "o arquivo ou a pasta não existe";
      case EISDIR:
      case ENOTEMPTY: return "há uma pasta no lugar do arquivo";
      case ENOTDIR: return "uma parte do caminho não é uma pasta";
      case EEXIST: return "já existe um arquivo com esse nome";
      case EBUSY:
      case ETXTBSY: return "o arquivo está em uso";
      case EMFILE:
      case ENFILE: return "arquivos abertos demais";
      case ENAMETOOLONG: return "o nome do arquivo é longo demais";
      case EFBIG: return "o arquivo ficou grande demais";
      case ENOMEM: return "faltou memória";
      default: break;
    }
  }
  return "não consegui usar o disco";
}

RelatoDoDisco relatar_falhas_do_disco_em(RelatoDoDisco relato) { return relato_do_disco.exchange(relato); }

std::string falha_do_disco(std::string_view o_que, std::error_code erro) {
  // Loaded once into a local, so the pointer tested for null is the one called even if another
  // thread swaps the reporter in between.
  if (const RelatoDoDisco relato = relato_do_disco.load())
    relato(fmt::format("[disco] nao consegui {}: {}", o_que, erro.message()));
  return texto_do_disco(erro);
}

std::expected<std::string, std::string> ler_arquivo(const fs::path& caminho) {
  // Cleared first so that an errno left by an earlier call is not taken for the reason this open
  // failed.
  errno = 0;
  Arquivo f = abrir(caminho, "rb");
  if (!f) {
    const int e = errno ? errno : ENOENT;
    // A missing file is an everyday answer (every loader asks for its file), not a failure to report.
    if (e == ENOENT) return std::unexpected(texto_do_disco(do_errno(e)));
    return std::unexpected(falha_do_disco("ler " + nome_de(caminho), do_errno(e)));
  }
  std::string conteudo;
  char bloco[16384];
  for (;;) {
    const std::size_t n = std::fread(bloco, 1, sizeof bloco, f.get());
    conteudo.append(bloco, n);
    // A short block means either the end or an error, and ferror below tells them apart. A
    // 20000-byte file arrives as 16384 and then 3616 bytes; one of exactly 16384 needs a second
    // read that returns 0.
    if (n < sizeof bloco) break;
  }
  if (std::ferror(f.get())) return std::unexpected(falha_do_disco("ler " + nome_de(caminho), do_errno(errno ? errno : EIO)));
  return conteudo;
}

std::expected<void, std::string> abrir_para_ler(const fs::path& caminho) {
  std::error_code ec;
  // Tested separately because on some systems, Linux among them, fopen in read mode succeeds on a
  // folder.
  if (fs::is_directory(caminho, ec)) return std::unexpected(falha_do_disco("ler " + nome_de(caminho), do_errno(EISDIR)));
  errno = 0;
  if (!abrir(caminho, "rb")) return std::unexpected(falha_do_disco("ler " + nome_de(caminho), do_errno(errno ? errno : ENOENT)));
  return {};
}

std::expected<void, std::string> escrever_atomico(const fs::path& caminho, std::string_view conteudo,
                                                  Leitura leitura) {
  fs::path temporario;
  Arquivo f;
  // A name already taken is a file left by an interrupted write of a process that had this id before: the
  // next number is free.
  for (int tentativa = 0; !f && tentativa < 16; ++tentativa) {
    // Kept in the target's own folder so the final rename stays within one file system. Process
    // 4321 writing config.json with the counter at 0 gets ".config.json.4321.0.tmp".
    temporario = caminho.parent_path() / fmt::format(".{}.{}.{}.tmp", caminho.filename().string(),
                                                     id_deste_processo(), contador_temporario.fetch_add(1));
    bool ja_existe = false;
    std::error_code erro;
    f = Arquivo(criar_arquivo_novo(temporario, ja_existe, erro));
    // Only a taken name is worth another number; any other failure, such as a missing folder, ends
    // the write at once.
    if (!f && !ja_existe) return std::unexpected(falha_do_disco("gravar " + nome_de(caminho), erro));
  }
  if (!f) return std::unexpected(falha_do_disco("gravar " + nome_de(caminho), do_errno(EEXIST)));
  std::error_code ec;
  // Access is narrowed while the file is still empty, before any content goes in.
  if (leitura == Leitura::so_o_usuario)
    fs::permissions(temporario, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
  const bool escreveu = std::fwrite(conteudo.data(), 1, conteudo.size(), f.get()) == conteudo.size();
  // Saved at once, since the sync and close that follow may overwrite errno before the failure is
  // reported.
  const int erro_escrita = errno;
  const bool sincronizou = escreveu && sincronizar_arquivo(f.get());
  const int erro_sinc = errno;
  // Releasing the handle exposes the result of fclose, which can report a late write failure, and
  // keeps the deleter from closing twice. It runs even after a failed write, so the file is closed
  // before it is removed.
  const bool fechou = std::fclose(f.release()) == 0;
  if (!escreveu || !sincronizou || !fechou) {
    fs::remove(temporario, ec);
    const int e = !escreveu ? erro_escrita : erro_sinc;
    return std::unexpected(falha_do_disco("gravar " + nome_de(caminho), do_errno(e ? e : EIO)));
  }
  std::error_code erro;
  // Reached only with the content complete, synced and closed. Until this step succeeds the old
  // file is untouched, and a failure discards just the temporary one.
  if (!substituir_arquivo(temporario, caminho, erro)) {
    fs::remove(temporario, ec);
    return std::unexpected(falha_do_disco("gravar " + nome_de(caminho), erro));
  }
  return {};
}

std::expected<std::string, std::string> por_de_lado(const fs::path& caminho, std::uint64_t agora_em_segundos) {
  const std::string nome = nome_de(caminho);
  constexpr int kMaisTentativas = 100;
  for (int n = 1; n <= kMaisTentativas; ++n) {
    // The first try has no counter and later ones start at 2: "config.json.danificado-1000", then
    // "config.json.danificado-1000-2", up to 100 tries.
    const std::string aparte = n == 1 ? fmt::format("{}.danificado-{}", nome, agora_em_segundos)
                                      : fmt::format("{}.danificado-{}-{}", nome, agora_em_segundos, n);
    bool ja_existe = false;
    std::error_code erro;
    if (renomear_sem_substituir(caminho, caminho.parent_path() / fs::path(std::u8string(aparte.begin(), aparte.end())), ja_existe, erro)) return aparte;
    if (!ja_existe) return std::unexpected(falha_do_disco("por de lado " + nome, erro));
  }
  return std::unexpected(falha_do_disco("por de lado " + nome, do_errno(EEXIST)));
}

bool e_temporario_de_escrita(std::string_view nome) {
  if (!nome.starts_with('.') || !nome.ends_with(".tmp")) return false;
  // Drops the leading dot and ".tmp": ".config.json.4321.0.tmp" has 23 characters and leaves the
  // 18 of "config.json.4321.0". For a bare ".tmp" the length wraps around, substr clamps it to
  // "tmp", and the missing dot then rejects the name.
  nome = nome.substr(1, nome.size() - 5);  // "NAME.PID.N" or "NAME.N"
  // Cuts a final dot and digits off the captured name, leaving it unchanged when they are not
  // there.
  const auto numero_no_fim = [&nome] {
    const std::size_t ponto = nome.rfind('.');
    if (ponto == std::string_view::npos || ponto + 1 == nome.size()) return false;
    for (const char c : nome.substr(ponto + 1))
      if (c < '0' || c > '9') return false;
    nome = nome.substr(0, ponto);
    return true;
  };
  // What is left is "NAME.PID", or "NAME" in the older form without the process id.
  return numero_no_fim() && !nome.empty();
}

int remover_temporarios_esquecidos(const fs::path& pasta) {
  std::error_code ec;
  fs::directory_iterator it(pasta, ec);
  if (ec) return 0;
  int removidos = 0;
  for (const fs::directory_iterator fim; it != fim; it.increment(ec)) {
    if (ec) break;
    std::error_code ec_item;
    const fs::file_status estado = it->symlink_status(ec_item);  // a link is judged as itself, never followed
    if (ec_item || !fs::is_regular_file(estado)) continue;
    // As UTF-8: the narrow form of a name can throw on Windows, where the system's code page may lack a letter.
    const std::u8string nome = it->path().filename().u8string();
    if (!e_temporario_de_escrita(std::string_view(reinterpret_cast<const char*>(nome.data()), nome.size()))) continue;
    // Counts only files this call really deleted; one that vanished meanwhile makes remove return
    // false.
    if (fs::remove(it->path(), ec_item) && !ec_item) ++removidos;
  }
  return removidos;
}

std::expected<void, std::string> criar_pasta(const fs::path& pasta) {
  std::error_code ec;
  // The missing folders, innermost first; each one made here is private to the user.
  std::vector<fs::path> faltam;
  for (fs::path p = pasta; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    faltam.push_back(p);
    // A root is its own parent, so without this stop a root that cannot be found would loop
    // forever. Relative paths end when the parent becomes empty.
    if (p == p.parent_path()) break;
  }
  for (auto p = faltam.rbegin(); p != faltam.rend(); ++p) {
    fs::create_directory(*p, ec);
    // An error is forgiven when the folder is there anyway, for instance because another process
    // created it first.
    if (ec && !fs::is_directory(*p)) return std::unexpected(falha_do_disco("criar a pasta " + nome_de(*p), ec));
    fs::permissions(*p, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  if (!fs::is_directory(pasta, ec))
    return std::unexpected(falha_do_disco("criar a pasta " + nome_de(pasta), ec ? ec : do_errno(ENOTDIR)));
  // A folder that already exists keeps what its owner may do, and loses what others could.
  const auto modo = fs::status(pasta, ec).permissions();
  // Permissions change only if group or others hold some bit: 0755 becomes 0700, while 0500 stays
  // as it is.
  if (!ec && (modo & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
    fs::permissions(pasta, fs::perms::group_all | fs::perms::others_all, fs::perm_options::remove, ec);
  return {};
}

bool existe(const fs::path& caminho) {
  std::error_code ec;
  const auto estado = fs::status(caminho, ec);
  // A status that cannot be read counts as absent, so false does not prove the name is free.
  return !ec && fs::exists(estado);
}

std::string_view sem_bom(std::string_view conteudo) {
  if (conteudo.size() > 2 && conteudo.substr(0, 3) == "\xEF\xBB\xBF") conteudo.remove_prefix(3);
  return conteudo;
}

}  // namespace vozelo::base
