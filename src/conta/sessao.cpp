/*
 * Turns a session into compact JSON, seals it and replaces one file with the result; reading walks
 * the same path backwards. The read narrows step by step: file present, bytes readable, seal
 * opened, JSON parsed, record complete, refresh token there. The first step that fails decides the
 * reported reason, and only the unsealing step can mark the failure as worth another try. The
 * loader that returns a bare optional is this same path with the reason dropped.
 */
#include "conta/sessao.hpp"

#include <system_error>

#include <fmt/format.h>

#include "base/arquivo.hpp"
#include "nuvem/pedido.hpp"

namespace vozelo::conta {

std::expected<void, std::string> gravar_sessao(const std::filesystem::path& pasta, const Sessao& s,
                                               plataforma::ProtecaoDeSessao& protecao) {
  auto selado = protecao.proteger(base::json::texto_compacto(s));
  if (!selado) return std::unexpected(std::string("não consegui proteger a sessão"));
  (void)base::criar_pasta(pasta);
  return base::escrever_atomico(pasta / kArquivoDeSessao, *selado);
}

std::expected<Sessao, std::string> ler_sessao(const base::json::Valor& v) {
  if (!v.objeto()) return std::unexpected(base::json::tipo_invalido(v, "um objeto"));
  if (auto falta = nuvem::chave_ausente(v, {"access_token", "refresh_token", "expira_em", "email", "user_id"}))
    return std::unexpected(std::move(*falta));
  return base::json::ler_registro<Sessao>(v);
}

SessaoLida ler_sessao_guardada(const std::filesystem::path& pasta, plataforma::ProtecaoDeSessao& protecao) {
  const auto caminho = pasta / kArquivoDeSessao;
  std::error_code ec;
  // An error from `exists` is not taken as absence: the read below still runs, so its failure
  // gives a reason instead of passing for "never signed in".
  if (!std::filesystem::exists(caminho, ec) && !ec) return {};
  auto selado = base::ler_arquivo(caminho);
  if (!selado) return {std::nullopt, fmt::format("o arquivo não abriu: {}", selado.error()), false};
  auto claro = protecao.desproteger(*selado);
  if (!claro) return {std::nullopt, std::move(claro.error().texto), claro.error().passageira};
  // The reader's own texts may quote the clear text, tokens and all: none of them reaches the log.
  auto v = base::json::ler(*claro);
  auto s = v ? ler_sessao(*v) : std::expected<Sessao, std::string>(std::unexpected(std::string()));
  if (!s) return {std::nullopt, "o conteúdo aberto não é uma sessão", false};
  // The expiry is not looked at here, because an old access token can be replaced as long as there
  // is a refresh token.
  if (s->refresh_token.empty()) return {std::nullopt, "a sessão guardada não tem como ser renovada", false};
  return {std::move(*s), std::nullopt, false};
}

std::optional<Sessao> carregar_sessao(const std::filesystem::path& pasta, plataforma::ProtecaoDeSessao& protecao) {
  return ler_sessao_guardada(pasta, protecao).sessao;
}

void apagar_sessao(const std::filesystem::path& pasta) {
  std::error_code ec;
  std::filesystem::remove(pasta / kArquivoDeSessao, ec);
}

}  // namespace vozelo::conta
