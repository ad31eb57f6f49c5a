// Sample statistics for the page opened outside the program in a development build (never in a release
// bundle: every use sits behind import.meta.env.DEV).
import type { EstatisticasLidas } from "../../../comandos.gerado";

const hoje = Math.floor((Date.now() / 1000 - 3 * 3600) / 86_400);

export const ESTATISTICAS_DE_AMOSTRA: EstatisticasLidas = {
  ditados: 412,
  palavras: 18_420,
  segundos_falados: 7_900,
  ms_ciclo: 0,
  dia: hoje,
  ditados_hoje: 9,
  palavras_hoje: 380,
  dias_seguidos: 6,
  dias: Array.from({ length: 34 }, (_, i) => ({
    dia: hoje - 33 + i,
    ditados: (i * 7) % 13,
    palavras: ((i * 37) % 23) * 40,
    segundos_falados: ((i * 37) % 23) * 14,
  })),
  horas: Array.from({ length: 24 }, (_, h) => (h >= 8 && h <= 22 ? ((h * 5) % 17) + 2 : 0)),
  segundos_economizados: 19_730,
  media_ms: 1_840,
  palavras_por_minuto: 139.9,
  ppm_teclado: 40,
};
