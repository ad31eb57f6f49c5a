/*
 * Keeps the notes list (JSON) and the draft text in the data folder, reading and writing both
 * through the lib data-file helpers. Loading goes from the file's bytes to a shared read-only
 * list, and falls back to one note made from the draft when no list can be read. Saving puts aside
 * a file that does not parse, cuts the bodies, serialises and writes. NotasConhecidas links the
 * two paths: it holds the fingerprint and the parsed list of the bytes last read or written, so
 * unchanged bytes are not parsed again.
 */
#include "notas/notas.hpp"

#include <functional>

#include <fmt/format.h>

#include "base/arquivo.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "lib/diario.hpp"
#include "lib/resguardo.hpp"

namespace vozelo::notas {
namespace {

namespace json = base::json;
namespace fs = std::filesystem;
constexpr std::string_view kNotas = "notas.json";
constexpr std::string_view kRascunho = "rascunho.md";
constexpr std::string_view kMarcaDeOrdem = "\xEF\xBB\xBF";

// Null means the file could not be read or did not parse; a file holding "[]" gives a non-null
// pointer to an empty list, and callers depend on that difference.
ListaCompartilhada ler_como_esta(const fs::path& pasta, NotasConhecidas* conhecidas) {
  const auto texto = lib::ler_arquivo_de_dados(pasta, kNotas);
  if (!texto) return nullptr;
  if (conhecidas)
    if (auto sabida = conhecidas->lista_de(*texto)) return sabida;
  auto lista = json::ler_de_texto<std::vector<Nota>>(*texto);
  if (!lista) return nullptr;
  auto r = std::make_shared<const std::vector<Nota>>(std::move(*lista));
  if (conhecidas) conhecidas->lembrar(*texto, r);
  return r;
}

// The start-up leaves the notes to their first reading: a file that does not read then is set aside and its
// good backup put back before anything is seeded or written over it.
ListaCompartilhada ler_lista(const fs::path& pasta, NotasConhecidas* conhecidas) {
  auto lista = ler_como_esta(pasta, conhecidas);
  if (!lista && lib::julgar_se_adiado(pasta, kNotas)) lista = ler_como_esta(pasta, conhecidas);
  return lista;
}

// Whether the file there now reads as notes: known bytes at the cost of a hash, others by parsing them.
bool le_como_notas(const fs::path& pasta, NotasConhecidas* conhecidas) {
  if (conhecidas)
    if (const auto texto = lib::ler_arquivo_de_dados(pasta, kNotas); texto && conhecidas->conhece(*texto))
      return true;
  // Passes no memory, so this check leaves the remembered list as it was.
  return ler_como_esta(pasta, nullptr) != nullptr;
}

// Size and hash together stand for the content. std::hash only has to agree with itself within one
// run, so the pair must stay in memory and not be stored.
std::pair<std::size_t, std::size_t> impressao(std::string_view conteudo) {
  return {conteudo.size(), std::hash<std::string_view>{}(conteudo)};
}

// Works in a single pass, so the "&" of an entity just added is not escaped again: "a<b&c" becomes
// "a&lt;b&amp;c".
void escapar(std::string& saida, std::string_view linha) {
  for (const char c : linha) {
    if (c == '&')
      saida += "&amp;";
    else if (c == '<')
      saida += "&lt;";
    else if (c == '>')
      saida += "&gt;";
    else
      saida += c;
  }
}

// The same bytes as `json::texto_bonito(lista)`, written straight from the records: no document of the
// whole list is built on the way (about a third of a save's time with thousands of notes).
std::string texto_das_notas(const std::vector<Nota>& lista) {
  // The loop's form would give "[\n]" for an empty list.
  if (lista.empty()) return "[]";
  std::size_t tamanho = 4;
  for (const Nota& n : lista)
    tamanho += 160 + n.id.size() + n.titulo.size() + n.corpo.size() + n.criada_em.size() + n.atualizada_em.size();
  std::string s;
  // An estimate only: 160 bytes a note for keys and punctuation, plus a sixteenth for escapes. Two
  // notes with 420 bytes of text reserve 744 + 46 = 790; a low guess just costs a reallocation.
  s.reserve(tamanho + tamanho / 16);
  s += '[';
  for (std::size_t k = 0; k < lista.size(); ++k) {
    const Nota& n = lista[k];
    s += k ? ",\n  {" : "\n  {";
    s.append("\n    \"id\": ").append(json::literal(n.id));
    s.append(",\n    \"titulo\": ").append(json::literal(n.titulo));
    s.append(",\n    \"corpo\": ").append(json::literal(n.corpo));
    s.append(",\n    \"fixada\": ").append(n.fixada ? "true" : "false");
    s.append(",\n    \"criada_em\": ").append(json::literal(n.criada_em));
    s.append(",\n    \"atualizada_em\": ").append(json::literal(n.atualizada_em));
    s += "\n  }";
  }
  s += "\n]";
  return s;
}

}  // namespace

bool NotasConhecidas::conhece(std::string_view conteudo) const {
  std::lock_guard trava(trava_);
  return impressao_ == impressao(conteudo);
}

ListaCompartilhada NotasConhecidas::lista_de(std::string_view conteudo) const {
  std::lock_guard trava(trava_);
  return impressao_ == impressao(conteudo) ? lista_ : nullptr;
}

// Fingerprint and list change under one lock, so lista_de cannot pair one content's fingerprint
// with another's list.
void NotasConhecidas::lembrar(std::string_view conteudo, ListaCompartilhada lista) {
  std::lock_guard trava(trava_);
  impressao_ = impressao(conteudo);
  lista_ = std::move(lista);
}

// An empty list that reads is returned as it is, so the draft does not come back after the last
// note is deleted. The seed is not written here; its fixed id stays the same however often it is
// rebuilt before a save.
ListaCompartilhada carregar_notas_compartilhadas(const fs::path& pasta, NotasConhecidas* conhecidas) {
  if (auto lista = ler_lista(pasta, conhecidas)) return lista;
  const std::string rascunho = carregar_rascunho(pasta);
  if (base::aparar(rascunho).empty()) return std::make_shared<const std::vector<Nota>>();
  Nota semente;
  semente.id = std::string(kIdDaSemente);
  semente.corpo = texto_em_html(rascunho);
  return std::make_shared<const std::vector<Nota>>(std::vector<Nota>{std::move(semente)});
}

std::vector<Nota> carregar_notas(const fs::path& pasta, NotasConhecidas* conhecidas) {
  return *carregar_notas_compartilhadas(pasta, conhecidas);
}

std::expected<void, std::string> gravar_notas(const fs::path& pasta, std::vector<Nota> lista, std::uint64_t agora,
                                              NotasConhecidas* conhecidas) {
  if (auto criada = base::criar_pasta(pasta); !criada) return criada;
  const fs::path caminho = pasta / kNotas;
  if (base::existe(caminho) && !le_como_notas(pasta, conhecidas)) {
    const auto aparte = lib::por_de_lado_ou_reter(pasta, kNotas, "nao lia", agora);
    // Refusing the save here keeps the unreadable file from being overwritten without a copy.
    if (!aparte) return std::unexpected(aparte.error());
    lib::escrever_no_diario(fmt::format("[notas] notas.json nao lia; guardei como {}", *aparte));
  }
  // Cut before serialising, so the file and the remembered list hold the same bodies.
  for (Nota& n : lista)
    if (n.corpo.size() > kLimiteDoCorpo) n.corpo = std::string(base::cortar_em_bytes(n.corpo, kLimiteDoCorpo));
  const std::string conteudo = texto_das_notas(lista);
  if (auto gravado = lib::gravar_arquivo_de_dados(pasta, kNotas, conteudo); !gravado) return gravado;
  // Reached only after a successful write; a failed one leaves the memory as it was.
  if (conhecidas) conhecidas->lembrar(conteudo, std::make_shared<const std::vector<Nota>>(std::move(lista)));
  return {};
}

std::optional<std::vector<Nota>> ler_arquivo_de_notas(const fs::path& pasta) {
  const auto texto = lib::ler_arquivo_de_dados(pasta, kNotas);
  if (!texto) return std::nullopt;
  auto lista = json::ler_de_texto<std::vector<Nota>>(*texto);
  if (!lista) return std::nullopt;
  return std::move(*lista);
}

std::optional<std::string> ler_arquivo_do_rascunho(const fs::path& pasta) {
  return lib::ler_arquivo_de_dados(pasta, kRascunho);
}

std::string carregar_rascunho(const fs::path& pasta) { return ler_arquivo_do_rascunho(pasta).value_or(std::string()); }

std::expected<void, std::string> gravar_rascunho(const fs::path& pasta, std::string_view texto) {
  // The cut comes before the extra mark, so the stored file may exceed kLimiteDoRascunho by three
  // bytes.
  const std::string_view cortado = base::cortar_em_bytes(texto, kLimiteDoRascunho);
  // The reader skips one byte-order mark at the start of the file; a text that itself begins with U+FEFF
  // gets one in front of it, so the user's character survives the reading.
  if (cortado.starts_with(kMarcaDeOrdem))
    return lib::gravar_arquivo_de_dados(pasta, kRascunho, std::string(kMarcaDeOrdem) + std::string(cortado));
  return lib::gravar_arquivo_de_dados(pasta, kRascunho, cortado);
}

// One paragraph per line: "a\r\n\nb" gives "<p>a</p><p><br></p><p>b</p>". A final newline adds no
// paragraph.
std::string texto_em_html(std::string_view texto) {
  std::string saida;
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    std::size_t fim = texto.find('\n', inicio);
    const std::size_t proximo = fim == std::string_view::npos ? texto.size() : fim + 1;
    if (fim == std::string_view::npos) fim = texto.size();
    std::string_view linha = texto.substr(inicio, fim - inicio);
    // Only a "\r" that precedes a newline is dropped; one ending the text stays.
    if (fim < texto.size() && linha.ends_with('\r')) linha.remove_suffix(1);
    std::string escapada;
    escapar(escapada, linha);
    // A paragraph with nothing in it would collapse on screen, hence the <br>.
    if (base::aparar(escapada).empty())
      saida += "<p><br></p>";
    else
      saida += fmt::format("<p>{}</p>", escapada);
    inicio = proximo;
  }
  return saida;
}

lib::DeclaracaoDeLoja declaracao_das_notas() {
  // Judging waits for the first use, which is why ler_lista calls julgar_se_adiado.
  return {kNotas, lib::julgar_com(&ler_arquivo_de_notas), lib::ResguardoDaLoja::copia_e_pasta,
          lib::JulgamentoDaLoja::no_primeiro_uso};
}

lib::DeclaracaoDeLoja declaracao_do_rascunho() { return {kRascunho, lib::julgar_com(&ler_arquivo_do_rascunho)}; }

}  // namespace vozelo::notas
