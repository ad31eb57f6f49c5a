// A save made over an older list keeps what the other page stored after it.
#include <gtest/gtest.h>

#include "notas/juntar.hpp"

namespace vozelo::notas {
namespace {

Nota nota(std::string id, std::string corpo, std::string quando = "2026-12-17T10:00:00.000Z", std::string titulo = "") {
  return {std::move(id), std::move(titulo), std::move(corpo), false, "2026-12-17T09:00:00.000Z", std::move(quando)};
}

TEST(JuntarNotas, OArquivoComoABaseFicaComOQueAPaginaMandou) {
  const std::vector<Nota> base{nota("1", "<p>a</p>")};
  const std::vector<Nota> pagina{nota("1", "<p>ab</p>", "2026-12-17T10:00:01.000Z")};
  const auto r = juntar_notas(base, pagina, base);
  EXPECT_FALSE(r.juntou);
  EXPECT_EQ(r.lista, pagina);
}

TEST(JuntarNotas, OQueOOutroGuardouDepoisFica) {
  // What this page read; what the other page stored since; what this page sends.
  const std::vector<Nota> base{nota("1", "<p>texto</p>"), nota("2", "<p>dois</p>"), nota("3", "<p>tres</p>")};
  std::vector<Nota> atual{nota("1", "<p>texto da aba</p>", "2026-12-17T10:00:05.000Z"), nota("2", "<p>dois</p>"),
                          nota("3", "<p>tres mudado</p>"), nota("4", "<p>nova de la</p>")};
  atual[1].fixada = true;
  std::vector<Nota> pagina{nota("1", "<p>no bloco: texto</p>", "2026-12-17T10:00:03.000Z", "titulo daqui"),
                           nota("2", "<p>dois</p>"), nota("5", "<p>nova daqui</p>")};
  const auto r = juntar_notas(base, pagina, atual);
  ASSERT_TRUE(r.juntou);
  Nota um = nota("1", "<p>no bloco: texto da aba</p>", "2026-12-17T10:00:05.000Z", "titulo daqui");
  Nota dois = atual[1];
  // "3" was removed here but changed there: the change stays. "4" was made there. "5" here.
  const std::vector<Nota> esperado{atual[2], atual[3], um, dois, pagina[2]};
  EXPECT_EQ(r.lista, esperado);

  // Removed here and untouched there ("1"), or removed there and untouched here ("2"): gone. Removed there
  // but changed here ("3"): this page's change stays.
  const std::vector<Nota> so_um{nota("1", "<p>texto</p>")};
  EXPECT_EQ(juntar_notas(base, {nota("2", "<p>dois</p>"), nota("3", "<p>tres!</p>")}, so_um).lista,
            (std::vector<Nota>{nota("3", "<p>tres!</p>")}));
}

TEST(JuntarNotas, UmCorpoLongoQueNinguemTocouNaoConflita) {
  const std::string longo(kLimiteDoCorpo + 10, 'a');
  const std::vector<Nota> base{nota("1", longo), nota("2", "<p>x</p>")};
  const std::vector<Nota> atual{nota("1", longo.substr(0, kLimiteDoCorpo)), nota("2", "<p>x y</p>")};
  const std::vector<Nota> pagina{nota("1", longo), nota("2", "<p>x</p>", "2026-12-17T10:00:00.000Z", "t")};
  const auto r = juntar_notas(base, pagina, atual);
  ASSERT_EQ(r.lista.size(), 2u);
  EXPECT_EQ(r.lista[0].corpo, atual[0].corpo);
  EXPECT_EQ(r.lista[1].corpo, "<p>x y</p>");
  EXPECT_EQ(r.lista[1].titulo, "t");
}

}  // namespace
}  // namespace vozelo::notas
