// The system commands (see app/comandos_de_sistema.hpp) and their registration.
#include "app/comandos_de_sistema.hpp"

#include <fmt/format.h>

#include "app/comandos_das_areas.hpp"
#include "barra/barra.hpp"
#include "base/arquivo.hpp"
#include "base/utf8.hpp"
#include "lib/despacho.hpp"
#include "lib/diario.hpp"
#include "sistema/enderecos.hpp"
#include "sistema/imagem_da_pagina.hpp"

namespace vozelo::app {
namespace {

using plataforma::Chamador;

constexpr std::string_view kSemAreaDeTransferencia = "não há área de transferência nesta sessão";
constexpr std::string_view kSemNavegador = "não consigo abrir endereços nesta sessão";
constexpr std::string_view kCaminhoNaoEscolhido = "não deu pra salvar: esse caminho não veio da janela de salvar";

// Turns the page's text into raw bytes and puts "imagem inválida" before the decoder's message.
// The three image commands call it first, so a malformed payload is refused before any clipboard,
// folder or file is touched.
std::expected<std::string, std::string> bytes_da_pagina(const std::string& base64) {
  auto bytes = sistema::decodificar_base64_da_pagina(base64);
  if (!bytes) return std::unexpected(fmt::format("imagem inválida: {}", bytes.error()));
  return bytes;
}

}  // namespace

std::expected<void, std::string> copiar(nucleo::Aplicativo& app, const std::string& t) {
  // The pointer is null in a session without a clipboard, so it is tested before the call and the
  // page gets a readable reason.
  if (!app.plataforma.area_de_transferencia) return std::unexpected(std::string(kSemAreaDeTransferencia));
  return app.plataforma.area_de_transferencia->escrever_texto(t, Chamador::linha_principal);
}

std::expected<void, std::string> copiar_imagem(nucleo::Aplicativo& app, const std::string& base64) {
  auto bytes = bytes_da_pagina(base64);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // Decoded before the clipboard is looked for, so a broken picture is reported as such even where
  // there is no clipboard.
  auto imagem = sistema::ler_imagem_rgba(*bytes);
  if (!imagem) return std::unexpected(fmt::format("não deu pra ler a imagem: {}", imagem.error()));
  if (!app.plataforma.area_de_transferencia) return std::unexpected(std::string(kSemAreaDeTransferencia));
  return app.plataforma.area_de_transferencia->escrever_imagem(*imagem, Chamador::linha_principal);
}

// The page suggests only a name: the folder comes from the environment and the name passes through
// `nome_para_downloads`. Callers must use the returned path, since it is the one the write reports
// and may differ from the name they sent.
std::expected<std::string, std::string> salvar_imagem(nucleo::Aplicativo& app, const std::string& nome,
                                                      const std::string& base64) {
  auto bytes = bytes_da_pagina(base64);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // Only a picture within the profile picture's bounds lands in the user's downloads.
  if (auto imagem = sistema::ler_imagem_rgba(*bytes); !imagem)
    return std::unexpected(fmt::format("não deu pra ler a imagem: {}", imagem.error()));
  if (!app.plataforma.ambiente) return std::unexpected(std::string(plataforma::kSemPastaDeDownloads));
  auto pasta = app.plataforma.ambiente->pasta_de_downloads();
  if (!pasta) return std::unexpected(std::move(pasta.error()));
  auto escrito = sistema::gravar_sem_substituir(*pasta, sistema::nome_para_downloads(nome), *bytes);
  if (!escrito) return std::unexpected(fmt::format("não deu pra salvar: {}", escrito.error()));
  // `u8string` holds `char8_t`, so its bytes are viewed as `char` for the answer. The view borrows
  // from `u8`, which therefore has to stay a named local until the call returns.
  const auto u8 = escrito->u8string();
  return base::utf8_saneado(std::string_view(reinterpret_cast<const char*>(u8.data()), u8.size()));
}

std::expected<void, std::string> salvar_imagem_em(nucleo::Aplicativo& app, const std::string& caminho,
                                                  const std::string& base64) {
  auto bytes = bytes_da_pagina(base64);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // A page names the file to write, so it may only name one the user has just chosen in the save dialog,
  // and only a PNG picture goes there.
  if (!app.caminhos_do_dialogo.contem(caminho)) return std::unexpected(std::string(kCaminhoNaoEscolhido));
  if (!sistema::parece_png(*bytes)) return std::unexpected(std::string("imagem inválida: não é um PNG"));
  // Looking like a PNG is not enough: the whole picture must also decode. The decoded pixels are
  // dropped, and the bytes written are those received.
  if (auto imagem = sistema::ler_imagem_rgba(*bytes); !imagem)
    return std::unexpected(fmt::format("imagem inválida: {}", imagem.error()));
  // Built through `u8string` so that the page's bytes are read as UTF-8. A plain `std::string`
  // would be read in the system's narrow encoding on Windows, and a name with accents could point
  // to another file.
  const std::filesystem::path destino(std::u8string(caminho.begin(), caminho.end()));
  if (auto e = base::escrever_atomico(destino, *bytes); !e)
    return std::unexpected(fmt::format("não deu pra salvar: {}", e.error()));
  return {};
}

// The list is consulted before the environment, so an address outside it gets `kForaDaLista` in
// every session.
std::expected<void, std::string> abrir_url(nucleo::Aplicativo& app, const std::string& url) {
  if (!sistema::endereco_permitido(url, sistema::enderecos_permitidos()))
    return std::unexpected(std::string(sistema::kForaDaLista));
  if (!app.plataforma.ambiente) return std::unexpected(std::string(kSemNavegador));
  return app.plataforma.ambiente->abrir_endereco(url);
}

void onboarding_libera_fora(nucleo::Aplicativo& app, nucleo::AppState& estado) {
  // `ditado_liberado` accepts this flag or a finished onboarding. It is set before the bar is
  // considered, so the release holds even when the bar is off and the function returns early.
  estado.liberado_fora.store(true);
  const bool barra = estado.config.com([](const lib::Config& c) { return c.barra_ligada; });
  if (!barra) return;
  // The program's bar posts its window work to the main loop itself; the hooks serve a host without one.
  if (estado.barra) {
    estado.barra->preparar_janela(true);
    return;
  }
  // The task keeps only a reference, so `app` must outlive it. Each hook may be empty, and
  // `garantir_barra` runs only after the window was created; a failure there ends in the log, as
  // the command has already returned.
  app.tarefas.lancar([&app] {
    if (!app.criar_janela_barra) return;
    if (auto criada = app.criar_janela_barra(); !criada) {
      lib::escrever_no_diario("[barra] nao consegui criar a janela");
      return;
    }
    if (app.garantir_barra) app.garantir_barra();
  });
}

// These strings are the names the pages call, so renaming one here breaks its callers without a
// compile error.
void registrar_comandos_de_sistema(lib::Despachante& d) {
  d.registrar_comando("copiar", copiar);
  d.registrar_comando("copiar_imagem", copiar_imagem);
  d.registrar_comando("salvar_imagem", salvar_imagem);
  d.registrar_comando("salvar_imagem_em", salvar_imagem_em);
  d.registrar_comando("abrir_url", abrir_url);
  d.registrar_comando("onboarding_libera_fora", onboarding_libera_fora);
}

}  // namespace vozelo::app
