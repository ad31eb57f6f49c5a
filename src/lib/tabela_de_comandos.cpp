// The fixed table of page commands: every name a page may call, whether it runs on the main thread or as a
// task, and its payload arguments in declared order. The shell's own facilities (the version, the calling
// window, the pages' small store, the updater, process control, the save dialog, start with the session) are
// entries like the rest, under the names "plugin:FACILIDADE|OPERACAO" the pages have always sent. Handlers are attached by name (see lib/despacho.hpp).
#include <array>

#include "lib/despacho.hpp"

namespace vozelo::lib {

namespace {

using enum TipoDeParametro;
// Short names for the two ways of running, to keep the table's rows narrow. This one is for
// commands run on the main thread, which holds up the windows while they work.
constexpr auto S = Execucao::sincrono;
// For commands that may wait, such as `medir`, which can block for 5 s on the network.
constexpr auto T = Execucao::tarefa;

// A named empty list, so commands without arguments fill the same column as the others.
constexpr std::array<Parametro, 0> kNada{};

// From here on, each list gives the payload key and the kind of value, and a third value of true
// marks an argument that may be absent. Commands with the same arguments share a list, so changing
// one changes every command that names it.
constexpr std::array<Parametro, 1> kNova{{{"nova", registro}}};
constexpr std::array<Parametro, 1> kNome{{{"nome", texto}}};
constexpr std::array<Parametro, 1> kT{{{"t", texto}}};
constexpr std::array<Parametro, 1> kBase64{{{"base64", texto}}};
constexpr std::array<Parametro, 2> kNomeBase64{{{"nome", texto}, {"base64", texto}}};
constexpr std::array<Parametro, 2> kCaminhoBase64{{{"caminho", texto}, {"base64", texto}}};
constexpr std::array<Parametro, 1> kUrl{{{"url", texto}}};
constexpr std::array<Parametro, 1> kTexto{{{"texto", texto}}};
constexpr std::array<Parametro, 1> kCombo{{{"combo", texto}}};
constexpr std::array<Parametro, 1> kLigar{{{"ligar", flag}}};
constexpr std::array<Parametro, 1> kSuspender{{{"suspender", flag}}};
constexpr std::array<Parametro, 1> kFrase{{{"frase", texto}}};
// The position comes first, then the two texts. Handlers take their arguments in this same order.
constexpr std::array<Parametro, 3> kCorrigir{{{"indice", posicao}, {"antes", texto}, {"depois", texto}}};
constexpr std::array<Parametro, 1> kMs{{{"ms", u32}}};
constexpr std::array<Parametro, 1> kNovo{{{"novo", registro}}};
// Used by both `salvar_estilos` and `salvar_atalhos`. The kind says only that a record arrives;
// what each command expects in it is told apart in the result table.
constexpr std::array<Parametro, 1> kNovos{{{"novos", registro}}};
constexpr std::array<Parametro, 2> kModoRegra{{{"modo", texto}, {"regra", texto}}};
constexpr std::array<Parametro, 2> kAntesDepois{{{"antes", texto}, {"depois", texto}}};
constexpr std::array<Parametro, 2> kChaveModo{{{"chave", texto}, {"modo", texto}}};
constexpr std::array<Parametro, 1> kChave{{{"chave", texto}}};
// Only `lista` is required. The handler receives the other two as optionals, and when both are
// absent the list is saved without being joined to the stored one.
constexpr std::array<Parametro, 3> kListaBase{{{"lista", registro}, {"base", registro, true}, {"novas", registro, true}}};
// The search text may be absent; the flag and the number of days may not.
constexpr std::array<Parametro, 3> kAdmin{{{"incluir", flag}, {"dias", i32}, {"busca", texto, true}}};
constexpr std::array<Parametro, 2> kEmailSenha{{{"email", texto}, {"senha", texto}}};
constexpr std::array<Parametro, 2> kEmailCodigo{{{"email", texto}, {"codigo", texto}}};
constexpr std::array<Parametro, 1> kEmail{{{"email", texto}}};
constexpr std::array<Parametro, 3> kNovaSenha{{{"email", texto}, {"codigo", texto}, {"senha", texto}}};
// The rating may be left out, but the text and its place of origin must be sent. The key "deOnde"
// is spelled as the payload carries it, unlike the lower-case keys elsewhere.
constexpr std::array<Parametro, 3> kFeedback{{{"nota", pequeno, true}, {"texto", texto}, {"deOnde", texto}}};
constexpr std::array<Parametro, 1> kCanal{{{"canal", texto}}};
// Handlers are registered with no argument names, so values can only be bound by position.
// Swapping these two would still compile, since both are text, but `medir` would then see the
// installation id as the type and drop every event.
constexpr std::array<Parametro, 2> kMedir{{{"tipo", texto}, {"instalacao", texto}}};
constexpr std::array<Parametro, 2> kTransformar{{{"texto", texto}, {"tipo", texto}}};
constexpr std::array<Parametro, 1> kId{{{"id", texto}}};
// The value is optional, so a write can arrive with a key alone.
constexpr std::array<Parametro, 2> kChaveValor{{{"chave", texto}, {"valor", registro, true}}};
constexpr std::array<Parametro, 1> kVersao{{{"versao", texto}}};
// A small number that may be absent, unlike the "codigo" of the account commands, which is
// required text.
constexpr std::array<Parametro, 1> kCodigo{{{"codigo", pequeno, true}}};
// Signed, so positions to the left of or above the origin can be expressed.
constexpr std::array<Parametro, 2> kXY{{{"x", i32}, {"y", i32}}};
constexpr std::array<Parametro, 5> kForma{{{"x", i32}, {"y", i32}, {"largura", i32}, {"altura", i32}, {"raio", i32}}};
// All three are optional, so the dialog can be asked for with an empty payload.
constexpr std::array<Parametro, 3> kSalvar{{{"titulo", texto, true}, {"nome", texto, true}, {"filtros", registro, true}}};

// A row's place here is the number `indice_do_comando` returns. The size comes from the declared
// total: a row too many does not compile, and a row too few leaves an empty name, which the check
// below rejects. A new command needs its row here, its line in the result table and a handler
// registered under the same name.
constexpr std::array<Comando, kTotalDeComandos> kTabela{{
    // Settings, system, dictation, bar, account and profile.
    {"ler_config", S, kNada},
    {"salvar_config", S, kNova},
    {"tocar_som", S, kNome},
    {"copiar", S, kT},
    {"copiar_imagem", S, kBase64},
    {"salvar_imagem", S, kNomeBase64},
    {"salvar_imagem_em", S, kCaminhoBase64},
    {"abrir_url", S, kUrl},
    {"anota_no_diario", S, kTexto},
    {"front_montou", S, kNada},
    {"bandeja_presente", S, kNada},
    {"arquivos_retidos", S, kNada},
    {"listar_microfones", S, kNada},
    {"listar_ancoras", S, kNada},
    {"aplicar_atalho", S, kCombo},
    {"aplicar_atalho_modo", S, kCombo},
    {"suspender_atalhos", S, kSuspender},
    {"onboarding_libera_fora", S, kNada},
    {"mic_teste", S, kLigar},
    {"testar_colagem", S, kT},
    {"testar_texto", S, kFrase},
    {"ler_historico", S, kNada},
    {"limpar_historico", S, kNada},
    {"corrigir_ditado", S, kCorrigir},
    {"estado_atual", S, kNada},
    {"barra_area", S, kNada},
    {"barra_repousa", S, kNada},
    {"barra_pintou", S, kMs},
    {"barra_ajustar", S, kLigar},
    {"barra_fixar_posicao", S, kNada},
    {"ler_perfil_barra", S, kNada},
    {"conta_estado", S, kNada},
    {"conta_sair", S, kNada},
    {"perfil_foto", S, kNada},
    {"perfil_salvar_foto", S, kBase64},
    {"perfil_remover_foto", S, kNada},
    // Personalisation and administration.
    {"ler_dicionario", S, kNada},
    {"salvar_dicionario", S, kNovo},
    {"ler_pacotes", S, kNada},
    {"ler_estilos", S, kNada},
    {"salvar_estilos", S, kNovos},
    {"novo_id_de_estilo", S, kNome},
    {"restaurar_estilos", S, kNada},
    {"listar_modos", S, kNada},
    {"aprender_regra", S, kModoRegra},
    {"o_que_aprendi", T, kAntesDepois},
    {"apps_dos_modos", S, kNada},
    {"lugares_vistos", S, kNada},
    {"app_no_modo", S, kChaveModo},
    {"app_fora_do_modo", S, kChave},
    {"ler_atalhos", S, kNada},
    {"salvar_atalhos", S, kNovos},
    {"ler_estatisticas", S, kNada},
    {"listar_notas", S, kNada},
    {"salvar_notas", S, kListaBase},
    {"ler_rascunho", S, kNada},
    {"salvar_rascunho", S, kTexto},
    {"notepad_abrir", T, kNada},
    {"admin_painel", T, kAdmin},
    // Account, backend and dictation services.
    {"conta_entrar_senha", T, kEmailSenha},
    {"conta_cadastrar", T, kEmailSenha},
    {"conta_confirmar_email", T, kEmailCodigo},
    {"conta_reenviar_confirmacao", T, kEmail},
    {"conta_entrar", T, kEmailCodigo},
    {"conta_pedir_codigo", T, kEmail},
    {"conta_recuperar", T, kEmail},
    {"conta_nova_senha", T, kNovaSenha},
    {"conta_cota", T, kNada},
    {"perfil_dados", T, kNada},
    {"perfil_salvar_nome", T, kNome},
    {"feedback_enviar", T, kFeedback},
    {"origem_declarar", T, kCanal},
    {"medir", T, kMedir},
    {"novidades", T, kNada},
    {"transformar_texto", T, kTransformar},
    {"recupera_pendente", T, kId},
    // The shell's facilities.
    {"plugin:app|versao", S, kNada},
    {"plugin:janela|minimizar", S, kNada},
    {"plugin:janela|alternar_maximizada", S, kNada},
    {"plugin:janela|esconder", S, kNada},
    {"plugin:janela|arrastar", S, kNada},
    {"plugin:janela|geometria", S, kNada},
    {"plugin:janela|ponteiro", S, kNada},
    {"plugin:janela|mover", S, kXY},
    {"plugin:janela|forma", S, kForma},
    {"plugin:loja|ler", S, kChave},
    {"plugin:loja|gravar", S, kChaveValor},
    {"plugin:loja|apagar", S, kChave},
    {"plugin:atualizador|verificar", T, kNada},
    {"plugin:atualizador|baixar_e_instalar", T, kVersao},
    {"plugin:processo|sair", S, kCodigo},
    {"plugin:processo|reiniciar", S, kNada},
    {"plugin:dialogo|salvar", S, kSalvar},
    {"plugin:inicio_automatico|ligar", T, kNada},
    {"plugin:inicio_automatico|desligar", T, kNada},
    {"plugin:inicio_automatico|ligado", T, kNada},
}};

// Names are 5 to 36 bytes long; anything else fails before the table is searched.
constexpr std::size_t kMenorNome = 5;
// Both bounds are exact: "medir" has 5 bytes and "plugin:atualizador|baixar_e_instalar" has 36. A
// longer or shorter command name needs its bound moved, or the build stops.
constexpr std::size_t kMaiorNome = 36;

// Runs only in the compiler, so comparing each name with all later ones costs nothing when the
// program runs.
consteval bool tabela_coerente() {
  for (std::size_t i = 0; i < kTabela.size(); ++i) {
    // Ties the table to the bounds used by the lookup. Without it, a name outside them would be
    // listed and yet never found.
    if (kTabela[i].nome.size() < kMenorNome || kTabela[i].nome.size() > kMaiorNome) return false;
    // Starts after `i`, so a name is not compared with itself and each pair is checked once.
    for (std::size_t j = i + 1; j < kTabela.size(); ++j)
      if (kTabela[i].nome == kTabela[j].nome) return false;
  }
  return true;
}
// Turns a repeated name or one of the wrong length into a build error. A duplicate would otherwise
// leave its second row unreachable, as the search stops at the first match.
static_assert(tabela_coerente());

}  // namespace

// The view is of a constant with static storage, so it stays valid throughout. Its length is part
// of the type, which lets callers size their own arrays from it.
std::span<const Comando, kTotalDeComandos> tabela_de_comandos() { return kTabela; }

// Compares bytes exactly, so "Medir" does not find "medir". The search is linear over a short
// table, and as names are unique the first match is the only one.
std::optional<std::size_t> indice_do_comando(std::string_view nome) {
  // Rejects empty and overlong names from a page by length alone, without comparing any text.
  if (nome.size() < kMenorNome || nome.size() > kMaiorNome) return std::nullopt;
  for (std::size_t i = 0; i < kTabela.size(); ++i)
    if (kTabela[i].nome == nome) return i;
  return std::nullopt;
}

}  // namespace vozelo::lib
