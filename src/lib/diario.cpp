#include "lib/diario.hpp"

#include <atomic>
#include <system_error>

#include <fmt/format.h>

#include "base/arquivo.hpp"
#include "base/disco.hpp"
#include "base/tempo.hpp"
#include "base/utf8.hpp"

namespace vozelo::lib {
namespace {

std::FILE* abrir_arquivo(const std::filesystem::path& caminho) {
  std::error_code ec;
  const auto tamanho = std::filesystem::file_size(caminho, ec);
  const bool esvaziar = !ec && tamanho > kLimiteDoDiario;
  std::FILE* f = base::abrir_arquivo(caminho, esvaziar ? "wb" : "ab");
  // Made with the process's umask, or left wider by an older run: the log is private to the user.
  if (f) {
    std::error_code ignorado;
    std::filesystem::permissions(caminho, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ignorado);
  }
  return f;
}

// The process's log lives to the very end (also past `main`), so a thread still logging at exit never
// touches a destroyed value.
std::atomic<Diario*> diario_do_processo{nullptr};
std::mutex abertura;

// Every line is valid UTF-8, whatever a caller put in it; standard error takes it with its line break in one
// write, so lines from several threads never mix.
void para_o_erro(std::string_view valida) {
  std::string linha;
  linha.reserve(valida.size() + 1);
  linha.append(valida).push_back('\n');
  std::fwrite(linha.data(), 1, linha.size(), stderr);
}

template <class Escrever>
void com_linha_valida(std::string_view mensagem, Escrever&& escrever) {
  if (base::utf8_valido(mensagem)) return escrever(mensagem);
  const std::string valida = base::utf8_saneado(mensagem);
  escrever(std::string_view(valida));
}

}  // namespace

Diario::Diario(const std::filesystem::path& pasta_de_dados, Relogio relogio)
    : arquivo_(abrir_arquivo(pasta_de_dados / "vozelo.log")), relogio_(std::move(relogio)) {}

Diario::~Diario() {
  if (arquivo_) std::fclose(arquivo_);
}

void Diario::escrever(std::string_view mensagem) {
  std::lock_guard trava(trava_);
  if (!arquivo_) return;
  const std::int64_t agora = relogio_ ? relogio_() : base::agora_em_ms();
  const std::string linha = fmt::format("{} {}\n", base::prefixo_hora(agora < 0 ? 0 : agora), mensagem);
  std::fwrite(linha.data(), 1, linha.size(), arquivo_);
  std::fflush(arquivo_);
}

void abrir_diario(const std::filesystem::path& pasta_de_dados) {
  std::lock_guard trava(abertura);
  if (diario_do_processo.load()) return;
  diario_do_processo.store(new Diario(pasta_de_dados));
  // The file layer answers the user in its own words; the system's text of each failure comes here.
  base::relatar_falhas_do_disco_em([](std::string_view linha) { escrever_no_diario(linha); });
}

void escrever_no_diario(std::string_view mensagem) {
  com_linha_valida(mensagem, [](std::string_view linha) {
    para_o_erro(linha);
    if (Diario* d = diario_do_processo.load()) d->escrever(linha);
  });
}

void escrever_no_erro(std::string_view mensagem) { com_linha_valida(mensagem, para_o_erro); }

void registrar(const Registrador& registrador, std::string_view linha) {
  if (registrador)
    registrador(linha);
  else
    escrever_no_diario(linha);
}

std::string texto_de_fora(std::string_view texto) {
  const std::string saneado = base::utf8_saneado(base::cortar_em_bytes(texto, 2000));
  std::string saida;
  saida.reserve(saneado.size());
  for (const char c : saneado) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n')
      saida += "\\n";
    else if (c == '\r')
      saida += "\\r";
    else if (c == '\t')
      saida += "\\t";
    else if (u < 0x20 || u == 0x7F)
      fmt::format_to(std::back_inserter(saida), "\\x{:02x}", u);
    else
      saida += c;
  }
  return std::string(base::cortar_em_bytes(saida, 2000));
}

}  // namespace vozelo::lib
