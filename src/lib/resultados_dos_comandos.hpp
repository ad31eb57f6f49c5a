// What the pages see of each command beyond the table itself: the TypeScript type of its result and of each
// record argument (kind `registro`), for the bridge module the build generates (tools/gerar_comandos_ts.cpp,
// web/src/comandos.gerado.ts). Record names are those the tool writes from the native records' descriptions
// into the same module. The tool refuses a table entry without a line here, a line whose name is not in the
// table, and a record argument without its type, so the two stay in step. Nothing of the program reads this;
// constants only.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace vozelo::lib::paginas {

// Pairs the payload key of one record argument with the TypeScript text the generator writes for
// it. Both members are views, so they must point at text that lasts, as the string literals below
// do.
struct TipoDeArgumento {
  // Must be spelled like the argument's name in the command table: "nova" here answers to
  // `{"nova", registro}` there.
  std::string_view chave;
  std::string_view tipo;
};

// Describes one command for the bridge module. The order of the fields matters, because the
// entries below fill them by position.
struct ResultadoDoComando {
  std::string_view nome;
  // TypeScript source text, not a name to look up, so a union, a tuple or an inline object type
  // fits as well as a record name. "null" marks a command that answers with nothing but its
  // success.
  std::string_view resultado;
  // Left empty by entries with two values, meaning the command takes no record argument. The span
  // owns nothing, so it has to view an array that outlives the table; that is why the argument
  // lists are named constants.
  std::span<const TipoDeArgumento> registros = {};
};

inline constexpr std::array<TipoDeArgumento, 1> kNovaConfig{{{"nova", "Config"}}};
inline constexpr std::array<TipoDeArgumento, 1> kNovoDicionario{{{"novo", "Dicionario"}}};
// Estilos and atalhos both arrive under the key "novos", and the command table gives them one
// shared parameter list. Their types differ, so this side needs two constants.
inline constexpr std::array<TipoDeArgumento, 1> kNovosEstilos{{{"novos", "Estilo[]"}}};
inline constexpr std::array<TipoDeArgumento, 1> kNovosAtalhos{{{"novos", "Atalho[]"}}};
// Lists the three records of `salvar_notas`: `lista` and `base` hold whole notes, while `novas`
// holds only ids. That the last two may be absent is declared in the command table, not here.
inline constexpr std::array<TipoDeArgumento, 3> kListaDeNotas{{{"lista", "Nota[]"}, {"base", "Nota[]"}, {"novas", "string[]"}}};

// The store takes values of differing shapes, so the type is `unknown`, which makes TypeScript
// callers narrow a value before using it. `plugin:loja|ler` returns the same type.
inline constexpr std::array<TipoDeArgumento, 1> kValorDaLoja{{{"valor", "unknown"}}};
// The shape is spelled out in place because it is used by this one argument. The question marks
// let a filter omit either field.
inline constexpr std::array<TipoDeArgumento, 1> kFiltrosDoDialogo{{{"filtros", "{ nome?: string; extensoes?: string[] }[]"}}};

// Shared by `apps_dos_modos`, `app_no_modo` and `app_fora_do_modo`, so the reading command and the
// two changing ones keep the same result type.
inline constexpr std::string_view kAppsDosModos = "Record<string, AppDoModo[]>";

// The size is written by hand and must grow with each new entry: one entry too many does not
// compile, while one too few leaves a last element with an empty name. A result with "| null" has
// null as a real answer beside the value, as in "Cota | null".
inline constexpr std::array<ResultadoDoComando, 96> kResultados{{
    {"ler_config", "Config"},
    {"salvar_config", "null", kNovaConfig},
    {"tocar_som", "null"},
    {"copiar", "null"},
    {"copiar_imagem", "null"},
    {"salvar_imagem", "string"},
    {"salvar_imagem_em", "null"},
    {"abrir_url", "null"},
    {"anota_no_diario", "null"},
    {"front_montou", "null"},
    {"bandeja_presente", "boolean"},
    {"arquivos_retidos", "string[]"},
    {"listar_microfones", "string[]"},
    {"listar_ancoras", "[string, string][]"},
    {"aplicar_atalho", "boolean"},
    {"aplicar_atalho_modo", "boolean"},
    {"suspender_atalhos", "null"},
    {"onboarding_libera_fora", "null"},
    {"mic_teste", "null"},
    {"testar_colagem", "boolean"},
    {"testar_texto", "string"},
    {"ler_historico", "Item[]"},
    {"limpar_historico", "null"},
    {"corrigir_ditado", "boolean"},
    {"estado_atual", "EstadoDoDitado"},
    {"barra_area", "AreaDaBarra | null"},
    {"barra_repousa", "null"},
    {"barra_pintou", "null"},
    {"barra_ajustar", "null"},
    {"barra_fixar_posicao", "[number, number] | null"},
    {"ler_perfil_barra", "PerfilBarra"},
    {"conta_estado", "EstadoDaConta"},
    {"conta_sair", "EstadoDaConta"},
    {"perfil_foto", "string | null"},
    {"perfil_salvar_foto", "string"},
    {"perfil_remover_foto", "null"},
    {"ler_dicionario", "Dicionario"},
    {"salvar_dicionario", "null", kNovoDicionario},
    {"ler_pacotes", "PacoteListado[]"},
    {"ler_estilos", "Estilo[]"},
    {"salvar_estilos", "null", kNovosEstilos},
    {"novo_id_de_estilo", "string"},
    {"restaurar_estilos", "Estilo[]"},
    {"listar_modos", "[string, string][]"},
    {"aprender_regra", "boolean"},
    {"o_que_aprendi", "string | null"},
    {"apps_dos_modos", kAppsDosModos},
    {"lugares_vistos", "LugarVisto[]"},
    {"app_no_modo", kAppsDosModos},
    {"app_fora_do_modo", kAppsDosModos},
    {"ler_atalhos", "Atalho[]"},
    {"salvar_atalhos", "null", kNovosAtalhos},
    {"ler_estatisticas", "EstatisticasLidas"},
    {"listar_notas", "Nota[]"},
    {"salvar_notas", "null", kListaDeNotas},
    {"ler_rascunho", "string"},
    {"salvar_rascunho", "null"},
    {"notepad_abrir", "null"},
    {"admin_painel", "PainelAdmin"},
    {"conta_entrar_senha", "EstadoDaConta"},
    {"conta_cadastrar", "EstadoDaConta"},
    {"conta_confirmar_email", "EstadoDaConta"},
    {"conta_reenviar_confirmacao", "null"},
    {"conta_entrar", "EstadoDaConta"},
    {"conta_pedir_codigo", "null"},
    {"conta_recuperar", "null"},
    {"conta_nova_senha", "EstadoDaConta"},
    {"conta_cota", "Cota | null"},
    {"perfil_dados", "DadosDoPerfil"},
    {"perfil_salvar_nome", "null"},
    {"feedback_enviar", "null"},
    {"origem_declarar", "null"},
    {"medir", "null"},
    {"novidades", "NotaDeVersao[]"},
    {"transformar_texto", "string"},
    {"recupera_pendente", "string"},
    {"plugin:app|versao", "string"},
    {"plugin:janela|minimizar", "null"},
    {"plugin:janela|alternar_maximizada", "null"},
    {"plugin:janela|esconder", "null"},
    {"plugin:janela|arrastar", "null"},
    {"plugin:janela|geometria", "{ x: number; y: number; largura: number; altura: number }"},
    {"plugin:janela|ponteiro", "{ x: number; y: number; botao: boolean }"},
    {"plugin:janela|mover", "null"},
    {"plugin:janela|forma", "null"},
    {"plugin:loja|ler", "unknown"},
    {"plugin:loja|gravar", "null", kValorDaLoja},
    {"plugin:loja|apagar", "null"},
    {"plugin:atualizador|verificar", "{ versao: string; notas: string; pelo_sistema: boolean } | null"},
    {"plugin:atualizador|baixar_e_instalar", "null"},
    {"plugin:processo|sair", "null"},
    {"plugin:processo|reiniciar", "null"},
    {"plugin:dialogo|salvar", "string | null", kFiltrosDoDialogo},
    {"plugin:inicio_automatico|ligar", "null"},
    {"plugin:inicio_automatico|desligar", "null"},
    {"plugin:inicio_automatico|ligado", "boolean"},
}};

}  // namespace vozelo::lib::paginas
