// The system commands (see sistema/comandos.hpp) and their registration.
#include "sistema/comandos.hpp"

#include <fmt/format.h>

#include "base/arquivo.hpp"
#include "base/utf8.hpp"
#include "lib/despacho.hpp"
#include "sistema/enderecos.hpp"
#include "sistema/imagem_da_pagina.hpp"

namespace vozelo::sistema {
namespace {

using plataforma::Chamador;

constexpr std::string_view kSemAreaDeTransferencia = "não há área de transferência nesta sessão";
constexpr std::string_view kSemNavegador = "não consigo abrir endereços nesta sessão";
constexpr std::string_view kCaminhoNaoEscolhido = "não deu pra salvar: esse caminho não veio da janela de salvar";

// Shared decoding step of the three picture commands, so they report bad base64 with the same
// text.
std::expected<std::string, std::string> bytes_da_pagina(const std::string& base64) {
  auto bytes = decodificar_base64_da_pagina(base64);
  if (!bytes) return std::unexpected(fmt::format("imagem inválida: {}", bytes.error()));
  return bytes;
}

}  // namespace

// The slot is tested through the reference at each call, so a session without a clipboard gets a
// text instead of a null dereference.
std::expected<void, std::string> copiar(AreaDeTransferencia& area, const std::string& t) {
  if (!area) return std::unexpected(std::string(kSemAreaDeTransferencia));
  return area->escrever_texto(t, Chamador::linha_principal);
}

// The picture is decoded before the clipboard is looked at, so a broken picture is reported as
// such even in a session without one.
std::expected<void, std::string> copiar_imagem(AreaDeTransferencia& area, const std::string& base64) {
  auto bytes = bytes_da_pagina(base64);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto imagem = ler_imagem_rgba(*bytes);
  if (!imagem) return std::unexpected(fmt::format("não deu pra ler a imagem: {}", imagem.error()));
  if (!area) return std::unexpected(std::string(kSemAreaDeTransferencia));
  return area->escrever_imagem(*imagem, Chamador::linha_principal);
}

// Nothing touches the disk until the base64, the picture and the downloads folder have each been
// accepted. The decoded pixels serve only as a check; the bytes written are the ones the page
// sent.
std::expected<std::string, std::string> salvar_imagem(Ambiente& ambiente, const std::string& nome,
                                                      const std::string& base64) {
  auto bytes = bytes_da_pagina(base64);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // Only a picture within the profile picture's bounds lands in the user's downloads.
  if (auto imagem = ler_imagem_rgba(*bytes); !imagem)
    return std::unexpected(fmt::format("não deu pra ler a imagem: {}", imagem.error()));
  if (!ambiente) return std::unexpected(std::string(plataforma::kSemPastaDeDownloads));
  auto pasta = ambiente->pasta_de_downloads();
  if (!pasta) return std::unexpected(std::move(pasta.error()));
  // The page's name is only a proposal: it is filtered first and may then gain a number, so the
  // page has to use the returned path to know where the picture went.
  auto escrito = gravar_sem_substituir(*pasta, nome_para_downloads(nome), *bytes);
  if (!escrito) return std::unexpected(fmt::format("não deu pra salvar: {}", escrito.error()));
  // `u8string` yields `char8_t`, which the cast lets the text function read as plain chars. The
  // sanitising matters where file names are raw bytes, since a folder name need not be valid
  // UTF-8.
  const auto u8 = escrito->u8string();
  return base::utf8_saneado(std::string_view(reinterpret_cast<const char*>(u8.data()), u8.size()));
}

// Unlike `salvar_imagem`, this replaces an existing file at the path and adds no number, so the
// path test has to come before the write.
std::expected<void, std::string> salvar_imagem_em(CaminhosDoDialogo& escolhidos, const std::string& caminho,
                                                  const std::string& base64) {
  auto bytes = bytes_da_pagina(base64);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // A page names the file to write, so it may only name one the user has just chosen in the save dialog,
  // and only a PNG picture goes there.
  if (!escolhidos.contem(caminho)) return std::unexpected(std::string(kCaminhoNaoEscolhido));
  if (!parece_png(*bytes)) return std::unexpected(std::string("imagem inválida: não é um PNG"));
  if (auto imagem = ler_imagem_rgba(*bytes); !imagem)
    return std::unexpected(fmt::format("imagem inválida: {}", imagem.error()));
  // Built from the same text and in the same way as in `contem`, so the path written is the path
  // that was matched.
  const std::filesystem::path destino(std::u8string(caminho.begin(), caminho.end()));
  // A picture the user keeps to share: readable as their other files are, not private like the data folder's.
  if (auto e = base::escrever_atomico(destino, *bytes, base::Leitura::como_de_costume); !e)
    return std::unexpected(fmt::format("não deu pra salvar: {}", e.error()));
  return {};
}

// The list is consulted before the slot, so a refused address gets the same answer whether or not
// the session has a browser.
std::expected<void, std::string> abrir_url(Ambiente& ambiente, const std::string& url) {
  if (!endereco_permitido(url, enderecos_permitidos()))
    return std::unexpected(std::string(kForaDaLista));
  if (!ambiente) return std::unexpected(std::string(kSemNavegador));
  return ambiente->abrir_endereco(url);
}

// Dictation is released first and regardless of the bar setting. The setting is copied out as a
// bool, so `mostrar_barra` runs after `com` has returned and not inside it.
void onboarding_libera_fora(LiberacaoDoDitado& liberacao, lib::GuardaDaConfig& config) {
  liberacao.liberar();
  if (config.com([](const lib::Config& c) { return c.barra_ligada; })) liberacao.mostrar_barra();
}

// The strings are the names by which commands are called; changing one breaks its callers even
// though the code still builds.
void registrar_comandos(lib::Despachante& d) {
  d.registrar_comando("copiar", copiar);
  d.registrar_comando("copiar_imagem", copiar_imagem);
  d.registrar_comando("salvar_imagem", salvar_imagem);
  d.registrar_comando("salvar_imagem_em", salvar_imagem_em);
  d.registrar_comando("abrir_url", abrir_url);
  d.registrar_comando("onboarding_libera_fora", onboarding_libera_fora);
}

}  // namespace vozelo::sistema
