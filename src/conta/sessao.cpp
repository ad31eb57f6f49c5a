#include "conta/sessao.hpp"

#include <system_error>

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

std::optional<Sessao> carregar_sessao(const std::filesystem::path& pasta, plataforma::ProtecaoDeSessao& protecao) {
  auto selado = base::ler_arquivo(pasta / kArquivoDeSessao);
  if (!selado) return std::nullopt;
  auto claro = protecao.desproteger(*selado);
  if (!claro) return std::nullopt;
  auto v = base::json::ler(*claro);
  if (!v) return std::nullopt;
  auto s = ler_sessao(*v);
  if (!s || s->refresh_token.empty()) return std::nullopt;
  return std::move(*s);
}

void apagar_sessao(const std::filesystem::path& pasta) {
  std::error_code ec;
  std::filesystem::remove(pasta / kArquivoDeSessao, ec);
}

}  // namespace vozelo::conta
