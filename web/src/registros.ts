// The records the page commands carry that are written by hand, by the names the command table's result types
// use (src/lib/resultados_dos_comandos.hpp), exactly as the native record's declared keys. The others
// (AppDoModo, Atalho, Correcao, Dicionario, Estilo, LugarVisto, NotaDeVersao, PacoteListado, and the
// administrator's dashboard) the build writes into comandos.gerado.ts from the native records themselves;
// pages import those from there (comandos.gerado.ts imports this module, so it cannot pass them on).

// The settings record ("config.json"), every key in the native record's order.
export interface Config {
  modelo_stt: string;
  modelo_limpeza: string;
  atalho: string;
  modo: string;
  modo_automatico: boolean;
  sugeriu_automatico: boolean;
  abas_vistas: string[];
  convite_feedback_visto: boolean;
  convite_instagram_visto: boolean;
  atalho_modo: string;
  tema: string;
  vocabulario: string;
  limpeza_ligada: boolean;
  som_ligado: boolean;
  pausar_musica: boolean;
  microfone: string;
  onboarding_visto: boolean;
  nota_vista: string;
  instalacao: string;
  barra_ligada: boolean;
  barra_sempre: boolean;
  barra_ancora: string;
  barra_x: number;
  barra_y: number;
}
// The weekly quota as the backend reports it; absent and null fields mean "none".
export interface Cota {
  readonly teto?: number | null;
  readonly usadas: number;
  readonly restantes?: number | null;
  readonly reinicia_em?: string | null;
  readonly aviso?: string | null;
  readonly motivo?: string | null;
  readonly proximo_bloqueado: boolean;
  readonly sem_limpeza?: boolean;
  readonly teto_duro?: number | null;
  readonly admin?: boolean;
}
export interface DadosDoPerfil {
  readonly nome: string;
  readonly email: string;
  readonly criado_em: string;
}
export interface EstadoDaConta {
  readonly entrou: boolean;
  readonly email: string;
  readonly cota: Cota | null;
  readonly confirmar: boolean;
}
export interface EstadoDoDitado {
  readonly estado: "ocioso" | "gravando" | "transcrevendo" | "colando" | "erro";
  readonly texto: string | null;
  readonly erro: string | null;
  readonly ms: number | null;
  readonly travado: boolean;
}
// One day of the statistics; `dia` counts days since 1970 at UTC-3.
export interface Dia {
  readonly dia: number;
  readonly ditados: number;
  readonly palavras: number;
  readonly segundos_falados: number;
}
export interface EstatisticasLidas {
  readonly ditados: number;
  readonly palavras: number;
  readonly segundos_falados: number;
  readonly ms_ciclo: number;
  readonly dia: number;
  readonly ditados_hoje: number;
  readonly palavras_hoje: number;
  readonly dias_seguidos: number;
  readonly dias: readonly Dia[];
  readonly horas: readonly number[];
  readonly segundos_economizados: number;
  readonly media_ms: number;
  readonly palavras_por_minuto: number;
  readonly ppm_teclado: number;
}
// One dictation of the history; `em` in Unix seconds. A kept recording has `pendente` (its id) and `falha`.
export interface Item {
  readonly texto: string;
  readonly ms: number;
  readonly em: number;
  readonly pendente?: string | null;
  readonly falha?: string | null;
}
// One note of the notepad and of the panel's Rascunho tab, keys in the native record's order (the pages
// compare whole-list JSON texts, so every note they build keeps this order).
export interface Nota {
  id: string;
  titulo: string;
  corpo: string;
  fixada: boolean;
  criada_em: string;
  atualizada_em: string;
}
export interface PerfilBarra {
  readonly atalho: string;
  readonly modo: string;
  readonly modo_rotulo: string;
  readonly sempre: boolean;
  readonly tema: string;
}

// The payload of "vozelo:modo-do-ditado" (or null): the app in front and the mode chosen for it.
export interface ModoDoDitado {
  readonly app: string;
  readonly modo_rotulo: string;
}
