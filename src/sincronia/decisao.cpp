/*
 * Decides by comparing the text's fingerprint and the account's stamp with those in the mark of
 * the last exchange. `decidir_na_conta` first settles marks that involve another account, then
 * leaves the rest to `decidir_sincronia`. Nothing is stored here: the caller must save a returned
 * `marca_nova`.
 */
#include "sincronia/decisao.hpp"

#include "base/unicode.hpp"

namespace vozelo::sincronia {

std::uint64_t impressao(std::string_view texto) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : base::aparar(texto)) {
    // The cast prevents sign extension, which would change the hash of non-ASCII bytes.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

namespace {

bool ja_trocado(const std::optional<lib::Marca>& m) { return m && (m->impressao != 0 || m->servidor_em != 0); }

}  // namespace

Decisao decidir_sincronia(std::optional<std::string_view> local, const std::optional<lib::Marca>& marca,
                          std::optional<std::int64_t> em) {
  const std::string_view t = local ? base::aparar(*local) : std::string_view();
  const bool vazio_deliberado = (t == "[]" || t == "{}") && ja_trocado(marca);
  if (!local || t.empty() || t == "null" || ((t == "[]" || t == "{}") && !vazio_deliberado))
    return em ? Decisao::descer : Decisao::nada;
  if (!em) return Decisao::subir;
  if (!marca) return *em >= 0 ? Decisao::descer : Decisao::subir;
  // Text unchanged since the mark: any different stamp brings the account's copy down, even a
  // lower one.
  if (impressao(t) == marca->impressao) return marca->servidor_em == *em ? Decisao::nada : Decisao::descer;
  if (marca->servidor_em == *em) return Decisao::subir;
  // Both sides changed: the later wins and a tie goes to the account, so local 100 against 100
  // comes down and 101 goes up.
  return static_cast<std::int64_t>(marca->local_em) <= *em ? Decisao::descer : Decisao::subir;
}

DecisaoNaConta decidir_na_conta(std::optional<std::string_view> local, const std::optional<lib::Marca>& marca,
                                std::optional<std::int64_t> em, std::string_view usuario) {
  const bool de_outra = marca && marca->conta && *marca->conta != usuario;
  if (de_outra) {
    if (em) return {Decisao::descer, std::nullopt};
    lib::Marca adotada;
    adotada.impressao = local ? impressao(*local) : 0;
    adotada.servidor_em = kSemCopiaNaConta;
    adotada.local_em = marca->local_em;
    adotada.conta = std::string(usuario);
    return {Decisao::nada, adotada};
  }
  // Kept from another account and unchanged since: still not this account's to receive.
  if (!em && marca && marca->servidor_em == kSemCopiaNaConta && local && impressao(*local) == marca->impressao)
    return {Decisao::nada, std::nullopt};
  return {decidir_sincronia(local, marca, em), std::nullopt};
}

}  // namespace vozelo::sincronia
