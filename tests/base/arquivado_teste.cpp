// The store type (`base::Arquivado`): the commit writes first and installs only what was written, and the
// ranked mutex of the lock-order check.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "base/arquivado.hpp"
#include "base/arquivo.hpp"

namespace vozelo::base {
namespace {

using Lista = std::vector<std::string>;

// Writes one item per line with a closing newline, so {"a", "b"} becomes "a\nb\n". A failed write
// is passed on as it came, which lets the store see the error.
std::expected<void, std::string> gravar_lista(const fs::path& caminho, const Lista& l) {
  std::string texto;
  for (const auto& s : l) texto += s + "\n";
  return escrever_atomico(caminho, texto);
}

// The three callbacks run as edit, write, then the after-step. The file and the copy in memory are
// both checked, as they must agree once the commit returns true.
TEST(Arquivado, ConfirmarGravaEInstalaSoOQueFoiGravado) {
  teste::PastaTemporaria pasta;
  Arquivado<Lista> loja{{}, Lista{"a"}};
  bool depois = false;
  auto r = loja.confirmar(
      [](Lista& l) {
        l.push_back("b");
        return true;
      },
      [&](const Lista& l) { return gravar_lista(pasta / "lista.txt", l); }, [&] { depois = true; });
  ASSERT_TRUE(r);
  EXPECT_TRUE(*r);
  EXPECT_TRUE(depois);
  EXPECT_EQ(loja.copia(), (Lista{"a", "b"}));
  EXPECT_EQ(ler_arquivo(pasta / "lista.txt").value(), "a\nb\n");
}

// An edit that returns false is no error: the result holds a value, and that value is false. The
// list was already cleared inside the callback, so the surviving "a" shows that the edit works on
// a copy.
TEST(Arquivado, EdicaoRecusadaNaoGravaNemInstala) {
  Arquivado<Lista> loja{{}, Lista{"a"}};
  bool gravou = false;
  bool depois = false;
  auto r = loja.confirmar(
      [](Lista& l) {
        l.clear();
        return false;
      },
      [&](const Lista&) -> std::expected<void, std::string> {
        gravou = true;
        return {};
      },
      [&] { depois = true; });
  ASSERT_TRUE(r);
  EXPECT_FALSE(*r);
  EXPECT_FALSE(gravou);
  EXPECT_FALSE(depois);
  EXPECT_EQ(loja.copia(), (Lista{"a"}));
}

// The parent folder doesn't exist, so the write fails after the edit has accepted {"z"}. The error
// comes back with a text, the after-step is skipped and the old list stays.
TEST(Arquivado, GravacaoQueFalhaDeixaAMemoriaComoEstava) {
  teste::PastaTemporaria pasta;
  Arquivado<Lista> loja{{}, Lista{"a"}};
  bool depois = false;
  auto r = loja.confirmar(
      [](Lista& l) {
        l = {"z"};
        return true;
      },
      [&](const Lista& l) { return gravar_lista(pasta / "nao-existe" / "lista.txt", l); }, [&] { depois = true; });
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
  EXPECT_FALSE(depois);
  EXPECT_EQ(loja.copia(), (Lista{"a"}));
}

// The loader may return an optional or a plain list. An empty optional means nothing was read: the
// result is false and the current value stays.
TEST(Arquivado, CarregarInstalaOLidoOuMantemSemNada) {
  Arquivado<Lista> loja{{}, Lista{"a"}};
  EXPECT_FALSE(loja.carregar([] { return std::optional<Lista>(); }));
  EXPECT_EQ(loja.copia(), (Lista{"a"}));
  EXPECT_TRUE(loja.carregar([] { return std::optional<Lista>(Lista{"b"}); }));
  EXPECT_EQ(loja.copia(), (Lista{"b"}));
  EXPECT_TRUE(loja.carregar([] { return Lista{"c"}; }));
  EXPECT_EQ(loja.copia(), (Lista{"c"}));
}

#ifndef NDEBUG
// The callback runs while the value's lock is held, so asking there for the write lock goes from
// rank 6 down to rank -4, against the rising order.
void gravacao_dentro_do_valor() {
  Arquivado<Lista> loja{{.gravacao = ordem::gravacao_estilos, .valor = ordem::estilos}};
  loja.com([&](Lista&) { std::lock_guard g(loja.trava_de_gravacao()); });
}

TEST(ArquivadoMorte, GravacaoPedidaSegurandoOValorEncerra) {
  // The threadsafe style runs the test binary again for the dying statement instead of only
  // forking, which matters when other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(gravacao_dentro_do_valor(), "pedi a trava de ordem -4 segurando a de ordem 6");
}

// Ranks must rise while locks are held, and each release must take out its own rank. If a stale
// higher rank were left after b.unlock(), the later a.lock() would end the process.
TEST(TravaOrdenada, SoltaForaDeOrdemSaiComAPropriaOrdem) {
  TravaOrdenada baixa(ordem::gravacao_config);
  TravaOrdenada alta(ordem::gravacao_marcas);
  std::unique_lock a(baixa);
  std::unique_lock b(alta);
  a.unlock();  // out of order: the held rank left is the higher one's
  Protegido<int> valor{0, ordem::config};
  valor.trocar(1);  // above both: fine
  b.unlock();
  a.lock();  // nothing held: the lowest again
  a.unlock();
  EXPECT_EQ(valor.copia(), 1);
}
#endif

}  // namespace
}  // namespace vozelo::base
