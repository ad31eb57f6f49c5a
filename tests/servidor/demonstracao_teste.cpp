// The stand-in's demonstration mode, read by the program's own clients: a new account's week, age, release
// notes and rewrites; and the week's start and the rewrite's tidying on their own.
#include <gtest/gtest.h>

#include <atomic>

#include <fmt/format.h>

#include "ambiente.hpp"
#include "audio/transcricao.hpp"
#include "audio/wav.hpp"
#include "conta/cota_atual.hpp"
#include "demonstracao.hpp"
#include "nuvem/novidades.hpp"
#include "nuvem/transformar.hpp"
#include "perfil/dados.hpp"

namespace vozelo {
namespace {

namespace demo = teste::demonstracao;

// The three instants fit the UTC-3 week: the two Mondays are 604,800 seconds apart, exactly seven
// days.
constexpr std::int64_t kQuintaATarde = 1'797'519'360;   // 2026-12-17 14:56 UTC, a Thursday
constexpr std::int64_t kSegunda = 1'797'822'000;        // 2026-12-21 03:00 UTC: Monday 00:00 at UTC-3
constexpr std::int64_t kSegundaSeguinte = 1'798'426'800;  // 2026-12-28 03:00 UTC

// Checks both sides of the boundary, where an error of one second or of the time zone would show.
// In days of the month, Thursday gives 17 + 8 - 4 = 21, Sunday 20 + 8 - 7 = 21 and Monday 21 + 8 -
// 1 = 28.
TEST(DemonstracaoDoSubstituto, ASemanaViraNaSegundaAMeiaNoiteDeBrasilia) {
  const struct {
    std::int64_t agora, virada;
  } casos[] = {
      {kQuintaATarde, kSegunda},
      {kSegunda - 1, kSegunda},  // Sunday 23:59:59 at UTC-3, already Monday in UTC
      {kSegunda, kSegundaSeguinte},
  };
  for (const auto& c : casos) EXPECT_EQ(demo::proxima_virada_da_semana(c.agora), c.virada) << c.agora;
  EXPECT_EQ(demo::data_e_hora(kSegunda), "2026-12-21T03:00:00.000000+00:00");
}

// Each case holds a rule the others don't. "né" stays in the professional text but goes in the
// concise one, where its "?" replaces the comma after "bom". The empty line between paragraphs
// survives, and "ANTES:" gets no full stop because only the last line with words is closed.
TEST(DemonstracaoDoSubstituto, AReescritaEhOTextoArrumadoEDizDeOndeVeio) {
  const struct {
    std::string tipo, texto, depois;
  } casos[] = {
      {"revisar", "  olá   mundo. tudo certo ", "só arrumei espaços, maiúsculas e pontuação.\n\nOlá mundo. Tudo certo."},
      {"profissional", "oi,  tudo bem? isso tá pronto pra você, né?\nvamos ver,",
       "troquei umas palavras informais e arrumei espaços, maiúsculas e pontuação.\n\n"
       "Oi, tudo bem? Isso está pronto para você, né?\nVamos ver."},
      {"conciso", "basicamente ficou bom, né?\n\nélvis realmente chegou",
       "tirei umas palavras de enchimento e arrumei espaços, maiúsculas e pontuação.\n\nFicou bom?\n\nÉlvis chegou."},
      {"aprender", "ANTES:\nx", "só arrumei espaços, maiúsculas e pontuação.\n\nANTES:\nX."},
  };
  for (const auto& c : casos)
    EXPECT_EQ(demo::reescrita(c.texto, c.tipo), "Reescrita de demonstração (" + c.tipo + "): " + c.depois) << c.tipo;
}

// What scripts/rodar shows a newcomer: the quota box from 0 renewing on Monday, "Usando desde" today, the
// release notes of this version, a rewrite that says it is the stand-in's.
TEST(DemonstracaoDoSubstituto, UmaContaNovaComecaDoZeroNoDiaEmQueFoiCriada) {
  teste::AmbienteDoBackend a;
  std::atomic<std::int64_t> agora{kQuintaATarde};
  // The clock is set before the sign-up, since the account's creation date is compared with it
  // below. The lambda reads the variable on each call, so a later store moves the server's time.
  a.servidor.definir_relogio([&agora] { return agora.load(); });
  a.servidor.modo_de_demonstracao(true);
  const std::string token = a.entrar_como("nova@exemplo.com").access_token;

  // Refreshes before reading, so each comparison sees the server's present count and not the one
  // from an earlier call.
  const auto cota = [&] {
    conta::atualizar_cota(*a.conta);
    return base::json::compacto(conta::conta_cota(*a.conta));
  };
  // Compared as text, so the order of the keys counts. The doubled braces are fmt's escape for
  // single ones, and "admin" comes last, though the demonstration's own quota record doesn't write
  // it.
  const auto da_semana = [](int usadas, std::string_view virada) {
    return fmt::format(R"({{"teto":2000,"usadas":{},"restantes":{},"reinicia_em":"{}","aviso":null,"motivo":null,)"
                       R"("proximo_bloqueado":false,"sem_limpeza":false,"teto_duro":null,"admin":false}})",
                       usadas, 2000 - usadas, virada);
  };
  EXPECT_EQ(cota(), da_semana(0, "2026-12-21T03:00:00.000000+00:00"));

  const auto dados = perfil::perfil_dados(*a.conta);
  ASSERT_TRUE(dados) << dados.error();
  // The same second as kQuintaATarde, in the form data_e_hora gives.
  EXPECT_EQ(dados->criado_em, "2026-12-17T14:56:00.000000+00:00");

  // A dictation counts its words ("ditado de demonstração: 1,0 segundos de áudio": seven).
  audio::PedidoDeTranscricao p{{*audio::escrever_wav(std::vector<float>(16'000, 0.1f)), "vozelo.wav", "audio/wav"},
                               {"", "", true, false, 1.0f, "stt", "limpeza"},
                               "1-0",
                               false};
  const auto r = audio::transcrever_audio(*a.conta->backend().cliente,
                                          {a.conta->backend().endereco_base, a.conta->backend().chave_publica}, token,
                                          std::move(p));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->texto, "ditado de demonstração: 1,0 segundos de áudio");
  ASSERT_TRUE(r->cota);
  // The transcription's own reply already carries the new count; the refreshed quota after it must
  // agree.
  EXPECT_EQ(r->cota->usadas, 7);
  EXPECT_EQ(cota(), da_semana(7, "2026-12-21T03:00:00.000000+00:00"));
  // The first second of the new week: the seven words drop out with no new sign-in, and the
  // renewal moves on to the 28th.
  agora = kSegunda;
  EXPECT_EQ(cota(), da_semana(0, "2026-12-28T03:00:00.000000+00:00"));

  const auto notas = nuvem::novidades(*a.conta->backend().cliente, a.servidor.endereco() + "/atualiza/novidades.json");
  // Stops here on an empty list, as the lines below index its first note.
  ASSERT_FALSE(notas.empty());
  EXPECT_EQ(notas[0].versao, VOZELO_VERSAO);
  // The clock already stands on Monday the 21st, yet Thursday's date is expected: the note is not
  // dated by the moment of this request.
  EXPECT_EQ(notas[0].data, "2026-12-17");
  EXPECT_NE(notas[0].texto.find("servidor local de demonstração"), std::string::npos);

  // "tá" becomes "está" and then "Está" as the first word, "pra" becomes "para", and the missing
  // stop is added.
  const auto reescrito = nuvem::pedir_transformacao(a.conta->backend(), token, "tá bom pra mim", "profissional");
  ASSERT_TRUE(reescrito) << reescrito.error();
  EXPECT_TRUE(reescrito->starts_with("Reescrita de demonstração (profissional): ")) << *reescrito;
  EXPECT_TRUE(reescrito->ends_with("\n\nEstá bom para mim.")) << *reescrito;
}

// Outside the demonstration the tests' fixed answers hold.
TEST(DemonstracaoDoSubstituto, ForaDelaAsRespostasFixasFicam) {
  // No clock and no demonstration mode are set here, which is the whole difference from the test
  // above.
  teste::AmbienteDoBackend a;
  const std::string token = a.entrar_como("ana@exemplo.com").access_token;
  EXPECT_EQ(perfil::perfil_dados(*a.conta)->criado_em, "2025-03-14T12:00:00.000000+00:00");
  // The fixed answer is the kind, a colon and the untouched text, without the capital or stop a
  // demonstration rewrite would add.
  EXPECT_EQ(nuvem::pedir_transformacao(a.conta->backend(), token, "oi", "revisar"), "revisar: oi");
  EXPECT_TRUE(nuvem::novidades(*a.conta->backend().cliente, a.servidor.endereco() + "/atualiza/novidades.json").empty());
  // The fixed count is 120 words used, where a new demonstration account starts at 0.
  conta::atualizar_cota(*a.conta);
  EXPECT_NE(base::json::compacto(conta::conta_cota(*a.conta)).find(R"("usadas":120)"), std::string::npos);
}

}  // namespace
}  // namespace vozelo
