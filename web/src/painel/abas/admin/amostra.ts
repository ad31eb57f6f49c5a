// The reply the tab shows outside the program in a development build: the stand-in backend's own sample
// dashboard, so the preview and the tests of the native side look at the same figures. The import sits
// behind the build flag, so a release build carries none of it.
import type { PainelAdmin } from "./tipos";

export const PAINEL_VAZIO: PainelAdmin = {
  resumo: {
    contas: 0,
    contas_7d: 0,
    contas_30d: 0,
    ativos_7d: 0,
    ativos_30d: 0,
    admins: 0,
    ditados_7d: 0,
    palavras_7d: 0,
    segundos_7d: 0,
    custo_7d_centavos: 0,
    custo_30d_centavos: 0,
    limpezas_hoje: 0,
    teto_limpezas: 0,
  },
  funil: [],
  dias: [],
  conteudos: [],
  uso: [],
  canais: [],
  dispositivos: [],
  usuarios: [],
  motores: [],
  escada: [],
  feedbacks: [],
  feedback_resumo: { total: 0, media: null, ultimos_7: 0, com_texto: 0 },
};

export async function amostraDeDemo(): Promise<PainelAdmin> {
  if (import.meta.env.DEV) {
    const modulo = await import("../../../../../tests/dados/painel_admin.json");
    return modulo.default as PainelAdmin;
  }
  return PAINEL_VAZIO;
}
