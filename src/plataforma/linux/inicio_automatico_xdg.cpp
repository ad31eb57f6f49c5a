/*
 * Turns starting with the session on and off by writing, deleting and reading one desktop entry,
 * with the file on disk as the only record of the state. The factory finds the config folder and
 * the running executable and fixes both in the object; when either is not found, the object holds
 * an error instead, which the three operations return before touching the disk. Turning on escapes
 * the program's path and then writes the entry; asking reads the file back and looks for the keys
 * that deactivate it.
 */
#include "plataforma/linux/inicio_automatico_xdg.hpp"

#include <string_view>
#include <system_error>

#include "base/arquivo.hpp"
#include "plataforma/linux/xdg.hpp"
#include "plataforma/pastas.hpp"

namespace vozelo::plataforma {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNomeDoArquivo = "vozelo.desktop";

// What the switch says when it could not do what the user asked: the disk's own reason is told in Portuguese
// after it; the system's wording goes to the log only (`base::falha_do_disco`).
std::string ao_ligar(std::string motivo) { return "não consegui abrir o Vozelo junto com o Linux: " + motivo; }
std::string ao_desligar(std::string motivo) { return "não consegui tirar o Vozelo do início do Linux: " + motivo; }
std::string ao_perguntar(std::string motivo) {
  return "não consegui ver se o Vozelo abre junto com o Linux: " + motivo;
}

std::string_view aparar(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Whether the entry's [Desktop Entry] group leaves it active.
bool entrada_ativa(std::string_view texto) {
  bool no_grupo = false;
  // Active until a key denies it: an entry with neither key, or an empty file, counts as active.
  // Once false, no later line makes it true again.
  bool ativa = true;
  while (!texto.empty()) {
    const std::size_t fim = texto.find('\n');
    const std::string_view linha = aparar(texto.substr(0, fim));
    // A last line without '\n' gives npos, so the rest becomes empty and the loop ends after
    // handling that line. `linha` stays valid, since only the view moves, not the text under it.
    texto = fim == std::string_view::npos ? std::string_view{} : texto.substr(fim + 1);
    if (linha.empty() || linha.front() == '#') continue;
    if (linha.front() == '[') {
      // Any other group header turns this off, so a Hidden key in a later group is ignored.
      no_grupo = linha == "[Desktop Entry]";
      continue;
    }
    if (!no_grupo) continue;
    const std::size_t igual = linha.find('=');
    if (igual == std::string_view::npos) continue;
    const std::string_view chave = aparar(linha.substr(0, igual));
    const std::string_view valor = aparar(linha.substr(igual + 1));
    if (chave == "Hidden" && valor == "true") ativa = false;
    if (chave == "X-GNOME-Autostart-enabled" && valor == "false") ativa = false;
  }
  return ativa;
}

}  // namespace

std::expected<std::string, std::string> linha_exec(const fs::path& programa) {
  const std::string& caminho = programa.native();
  // Quoting rule of the Exec key first, then the escapes of a string value (so a backslash becomes four).
  std::string citado = "\"";
  for (const char c : caminho) {
    // Where char is signed, the bytes of an accented letter are negative and would pass for
    // control characters without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f)
      return std::unexpected("o caminho do programa tem caracteres de controle: " + caminho.substr(0, 200));
    if (c == '"' || c == '`' || c == '$' || c == '\\') citado += '\\';
    citado += c;
  }
  citado += '"';
  std::string linha;
  // Second pass, over the quoted text: a '$' in the path is `\$` after the first pass and `\\$`
  // after this one. '%' is doubled because Exec uses it to start field codes.
  for (const char c : citado) {
    if (c == '\\') linha += "\\\\";
    else if (c == '%') linha += "%%";
    else linha += c;
  }
  return linha;
}

// `arquivo_` is built from the member `pasta_`, as the parameter has already been moved from; this
// relies on `pasta_` being declared first.
InicioAutomaticoXdg::InicioAutomaticoXdg(fs::path pasta, fs::path programa)
    : pasta_(std::move(pasta)), arquivo_(pasta_ / kNomeDoArquivo), programa_(std::move(programa)) {}

InicioAutomaticoXdg::InicioAutomaticoXdg(std::string erro) : erro_(std::move(erro)) {}

std::expected<void, std::string> InicioAutomaticoXdg::ligar() {
  if (!erro_.empty()) return std::unexpected(erro_);
  // Comes before the folder is created, so a path that cannot be written in an entry leaves the
  // disk untouched.
  const auto exec = linha_exec(programa_);
  if (!exec) return std::unexpected(ao_ligar(exec.error()));
  if (auto r = base::criar_pasta(pasta_); !r) return std::unexpected(ao_ligar(std::move(r.error())));
  const std::string conteudo =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Vozelo\n"
      "Comment=Ditado por voz: segure a tecla e fale\n"
      "Exec=" + *exec + "\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n";
  if (auto r = base::escrever_atomico(arquivo_, conteudo); !r) return std::unexpected(ao_ligar(std::move(r.error())));
  return {};
}

std::expected<void, std::string> InicioAutomaticoXdg::desligar() {
  if (!erro_.empty()) return std::unexpected(erro_);
  std::error_code ec;
  fs::remove(arquivo_, ec);
  // An entry that is already gone counts as success, so turning off twice is fine.
  if (ec && ec != std::errc::no_such_file_or_directory)
    return std::unexpected(ao_desligar(base::falha_do_disco("apagar " + arquivo_.filename().string(), ec)));
  return {};
}

std::expected<bool, std::string> InicioAutomaticoXdg::ligado() {
  if (!erro_.empty()) return std::unexpected(erro_);
  std::error_code ec;
  const auto estado = fs::status(arquivo_, ec);
  if (ec && ec != std::errc::no_such_file_or_directory)
    return std::unexpected(ao_perguntar(base::falha_do_disco("ler " + arquivo_.filename().string(), ec)));
  // A missing entry is a plain "off", not an error.
  if (!fs::exists(estado)) return false;
  const auto texto = base::ler_arquivo(arquivo_);
  if (!texto) return std::unexpected(ao_perguntar(texto.error()));
  return entrada_ativa(*texto);
}

// Never returns null: a failure here becomes an object whose calls all report it.
std::unique_ptr<InicioAutomatico> criar_inicio_automatico() {
  const auto config = xdg::pasta_base("XDG_CONFIG_HOME", ".config");
  if (!config) return std::make_unique<InicioAutomaticoXdg>(std::string(kSemPastaDoUsuario));
  std::error_code ec;
  std::string programa = fs::read_symlink("/proc/self/exe", ec).native();
  if (ec)
    return std::make_unique<InicioAutomaticoXdg>(
        "não encontrei o caminho do programa: " + base::falha_do_disco("achar o caminho do programa", ec));
  // After an update replaced the file, the link names the old one as deleted; the path is still the one to run.
  constexpr std::string_view kApagado = " (deleted)";
  // "/usr/bin/vozelo (deleted)" loses its last 10 characters and becomes "/usr/bin/vozelo".
  if (programa.ends_with(kApagado)) programa.resize(programa.size() - kApagado.size());
  return std::make_unique<InicioAutomaticoXdg>(*config / "autostart", fs::path(programa));
}

}  // namespace vozelo::plataforma
