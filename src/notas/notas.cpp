#include "notas/notas.hpp"

#include <fmt/format.h>

#include "base/arquivo.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "lib/diario.hpp"

namespace vozelo::notas {
namespace {

namespace json = base::json;
namespace fs = std::filesystem;
constexpr std::string_view kNotas = "notas.json";
constexpr std::string_view kRascunho = "rascunho.md";

std::optional<std::vector<Nota>> ler_lista(const fs::path& pasta) {
  const auto texto = lib::ler_arquivo_de_dados(pasta, kNotas);
  if (!texto) return std::nullopt;
  auto lista = json::ler_de_texto<std::vector<Nota>>(*texto);
  if (!lista) return std::nullopt;
  return std::move(*lista);
}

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

}  // namespace

std::vector<Nota> carregar_notas(const fs::path& pasta) {
  if (auto lista = ler_lista(pasta)) return std::move(*lista);
  const std::string rascunho = carregar_rascunho(pasta);
  if (base::aparar(rascunho).empty()) return {};
  Nota semente;
  semente.id = std::string(kIdDaSemente);
  semente.corpo = texto_em_html(rascunho);
  return {std::move(semente)};
}

std::expected<void, std::string> gravar_notas(const fs::path& pasta, std::vector<Nota> lista, std::uint64_t agora) {
  if (auto criada = base::criar_pasta(pasta); !criada) return criada;
  const fs::path caminho = pasta / kNotas;
  if (base::existe(caminho) && !ler_lista(pasta)) {
    const std::string aparte = fmt::format("{}.danificado-{}", kNotas, agora);
    std::error_code erro;
    fs::rename(caminho, pasta / aparte, erro);
    if (erro) return std::unexpected(fmt::format("notas.json não lê e não consegui guardá-lo de lado: {}", erro.message()));
    lib::escrever_no_diario(fmt::format("[notas] notas.json nao lia; guardei como {}", aparte));
  }
  for (Nota& n : lista)
    if (n.corpo.size() > kLimiteDoCorpo) n.corpo = std::string(base::cortar_em_bytes(n.corpo, kLimiteDoCorpo));
  return lib::gravar_arquivo_de_dados(pasta, kNotas, json::texto_bonito(lista));
}

std::optional<std::vector<Nota>> ler_arquivo_de_notas(const fs::path& pasta) { return ler_lista(pasta); }

std::optional<std::string> ler_arquivo_do_rascunho(const fs::path& pasta) {
  return lib::ler_arquivo_de_dados(pasta, kRascunho);
}

std::string carregar_rascunho(const fs::path& pasta) { return ler_arquivo_do_rascunho(pasta).value_or(std::string()); }

std::expected<void, std::string> gravar_rascunho(const fs::path& pasta, std::string_view texto) {
  return lib::gravar_arquivo_de_dados(pasta, kRascunho, base::cortar_em_bytes(texto, kLimiteDoRascunho));
}

std::string texto_em_html(std::string_view texto) {
  std::string saida;
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    std::size_t fim = texto.find('\n', inicio);
    const std::size_t proximo = fim == std::string_view::npos ? texto.size() : fim + 1;
    if (fim == std::string_view::npos) fim = texto.size();
    std::string_view linha = texto.substr(inicio, fim - inicio);
    if (fim < texto.size() && linha.ends_with('\r')) linha.remove_suffix(1);
    std::string escapada;
    escapar(escapada, linha);
    if (base::aparar(escapada).empty())
      saida += "<p><br></p>";
    else
      saida += fmt::format("<p>{}</p>", escapada);
    inicio = proximo;
  }
  return saida;
}

}  // namespace vozelo::notas
