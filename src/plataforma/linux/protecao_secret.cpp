/*
 * Seals and opens the session text with one symmetric key that lives in the desktop's key store.
 * Both directions take the same mutex and first call obter_chave, which fills the shared buffer
 * chave_ and sets tem_chave_; from then on the key store is not asked again. Sealing may create
 * the key, opening may not. The sealed layout is kMagia, the nonce, then the authentication tag
 * with the ciphertext, so both methods must agree on those offsets.
 */
#include "plataforma/linux/protecao_secret.hpp"

#include <libsecret/secret.h>
#include <sodium.h>

#include <mutex>
#include <optional>
#include <string>

#include "plataforma/linux/objeto_g.hpp"

namespace vozelo::plataforma::linux_ {
namespace {

// Written in clear before the nonce; after a change here, desproteger rejects everything sealed
// earlier.
constexpr std::string_view kMagia = "VZS1";

// Search and creation both go through this schema, so changing its name or attribute loses sight
// of a key already stored.
const SecretSchema* esquema() {
  static const SecretSchema s = {"app.vozelo.desktop.Sessao",
                                 SECRET_SCHEMA_NONE,
                                 {{"uso", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

// Scope guard for C values released by a plain function: F runs on exit only if p was filled, and
// &p can serve as an out parameter.
template <class T, void (*F)(T*)>
struct Dono {
  T* p = nullptr;
  ~Dono() {
    if (p) F(p);
  }
};
void soltar_erro(GError* e) { g_error_free(e); }
void soltar_tabela(GHashTable* t) { g_hash_table_unref(t); }
void soltar_valor(SecretValue* v) { secret_value_unref(v); }

std::string texto_do_erro(GError* e, std::string_view padrao) {
  return e && e->message ? std::string(e->message) : std::string(padrao);
}

class ProtecaoSecret final : public ProtecaoDeSessao {
 public:
  ProtecaoSecret() {
    // sodium_init returns 1 when the library was already started, so only a negative result is a
    // failure. chave_ then stays null, which obter_chave reports.
    static const bool sodio = sodium_init() >= 0;
    if (sodio) chave_ = static_cast<unsigned char*>(sodium_malloc(crypto_secretbox_KEYBYTES));
  }
  ~ProtecaoSecret() override {
    if (chave_) sodium_free(chave_);
  }

  std::expected<std::string, std::string> proteger(std::string_view claro) override {
    std::lock_guard t(m_);
    if (auto e = obter_chave(true); !e) return std::unexpected(std::move(e.error().texto));
    std::string s(kMagia);
    // Ten bytes of text give 4 + 24 + 16 + 10 = 54 bytes.
    s.resize(kMagia.size() + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + claro.size());
    auto* nonce = reinterpret_cast<unsigned char*>(s.data() + kMagia.size());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    if (crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(claro.data()),
                              claro.size(), nonce, chave_) != 0)
      return std::unexpected(std::string("a cifra falhou"));
    return s;
  }

  std::expected<std::string, FalhaAoAbrir> desproteger(std::string_view selado) override {
    std::lock_guard t(m_);
    const std::size_t cabeca = kMagia.size() + crypto_secretbox_NONCEBYTES;
    // The shortest valid input is 4 + 24 + 16 = 44 bytes and opens to an empty text; this check
    // also keeps the size subtraction below from wrapping around.
    if (selado.size() < cabeca + crypto_secretbox_MACBYTES || selado.substr(0, kMagia.size()) != kMagia)
      return std::unexpected(FalhaAoAbrir{"arquivo de sessão desconhecido"});
    if (auto e = obter_chave(false); !e) return std::unexpected(std::move(e.error()));
    const auto* nonce = reinterpret_cast<const unsigned char*>(selado.data() + kMagia.size());
    std::string claro(selado.size() - cabeca - crypto_secretbox_MACBYTES, '\0');
    // The tag is verified before anything is decrypted, so altered data or another key ends in an
    // error, never in garbled text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(claro.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   selado.size() - cabeca, nonce, chave_) != 0)
      return std::unexpected(FalhaAoAbrir{"o selo da sessão não confere com a chave deste usuário"});
    return claro;
  }

 private:
  // The key in chave_: from the cache, the collection, or (when `criar`) made and stored now. A key store that
  // is not up, has no default collection yet or is locked may serve later: those failures pass.
  std::expected<void, FalhaAoAbrir> obter_chave(bool criar) {
    if (!chave_) return std::unexpected(FalhaAoAbrir{"a biblioteca de cifra não iniciou"});
    if (tem_chave_) return {};
    // GLib wants the error pointer null on entry to each call; every failing step returns, so one
    // holder serves them all.
    Dono<GError, soltar_erro> erro;
    const linux::ObjetoG<SecretService> servico(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &erro.p));
    if (!servico) return std::unexpected(FalhaAoAbrir{"sem Secret Service: " + texto_do_erro(erro.p, "indisponível"), true});
    const linux::ObjetoG<SecretCollection> colecao(secret_collection_for_alias_sync(
        servico.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &erro.p));
    // The result can be null with no error set, when no collection has the default alias; the
    // fallback text covers that.
    if (!colecao) return std::unexpected(FalhaAoAbrir{"sem chaveiro padrão: " + texto_do_erro(erro.p, "não existe"), true});
    if (secret_collection_get_locked(colecao.get())) return std::unexpected(FalhaAoAbrir{"o chaveiro está trancado", true});

    Dono<GHashTable, soltar_tabela> atributos;
    atributos.p = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(atributos.p, const_cast<char*>("uso"), const_cast<char*>("sessao"));
    GList* itens = secret_collection_search_sync(colecao.get(), esquema(), atributos.p, SECRET_SEARCH_LOAD_SECRETS, nullptr, &erro.p);
    if (erro.p) {
      g_list_free_full(itens, g_object_unref);
      return std::unexpected(FalhaAoAbrir{"não consegui ler o chaveiro: " + texto_do_erro(erro.p, ""), true});
    }
    bool achou = false;
    // Stops at the first secret that decodes to exactly 32 bytes, that is 64 hex digits. A
    // rejected one may leave bytes in chave_, which count for nothing while tem_chave_ is false.
    for (GList* i = itens; i && !achou; i = i->next) {
      Dono<SecretValue, soltar_valor> valor;
      valor.p = secret_item_get_secret(SECRET_ITEM(i->data));
      if (!valor.p) continue;
      gsize n = 0;
      const gchar* hex = secret_value_get(valor.p, &n);
      size_t lidos = 0;
      achou = hex && sodium_hex2bin(chave_, crypto_secretbox_KEYBYTES, hex, n, nullptr, &lidos, nullptr) == 0 &&
              lidos == crypto_secretbox_KEYBYTES;
    }
    g_list_free_full(itens, g_object_unref);
    if (achou) return tem_chave_ = true, std::expected<void, FalhaAoAbrir>{};
    // A new key could not open data sealed with the old one, so opening fails here without the
    // mark of a passing failure.
    if (!criar) return std::unexpected(FalhaAoAbrir{"o chaveiro não tem a chave da sessão"});

    randombytes_buf(chave_, crypto_secretbox_KEYBYTES);
    char hex[crypto_secretbox_KEYBYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, chave_, crypto_secretbox_KEYBYTES);
    Dono<SecretValue, soltar_valor> valor;
    valor.p = secret_value_new(hex, -1, "text/plain");
    // The secret value holds its own copy, so the hex on the stack can be wiped at once.
    sodium_memzero(hex, sizeof hex);
    const linux::ObjetoG<SecretItem> item(secret_item_create_sync(colecao.get(), esquema(), atributos.p,
                                                                  "Vozelo: chave da sessão", valor.p,
                                                                  SECRET_ITEM_CREATE_REPLACE, nullptr, &erro.p));
    if (!item) {
      // A key that was not stored must not seal anything, since no later run could open it.
      sodium_memzero(chave_, crypto_secretbox_KEYBYTES);
      return std::unexpected(FalhaAoAbrir{"não consegui guardar a chave no chaveiro: " + texto_do_erro(erro.p, ""), true});
    }
    tem_chave_ = true;
    return {};
  }

  std::mutex m_;
  unsigned char* chave_ = nullptr;
  bool tem_chave_ = false;
};

}  // namespace

std::shared_ptr<ProtecaoDeSessao> criar_protecao_de_sessao() { return std::make_shared<ProtecaoSecret>(); }

}  // namespace vozelo::plataforma::linux_
