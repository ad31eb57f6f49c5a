// What the Ditado tab derives from the shared state: today's figures, the history rows (each with its
// position in the whole list) grouped by day, and the search. Pure functions.
import type { EstatisticasLidas, Item } from "../../../comandos.gerado";
import { rotuloDoDia } from "../../formatos";

export interface NumerosDeHoje {
  ditados: number;
  palavras: number;
  poupadoS: number;
}

// Today's figures, only when the statistics' last day is today.
export function numerosDeHoje(e: EstatisticasLidas | null): NumerosDeHoje | null {
  if (!e || !Array.isArray(e.dias) || e.dias.length === 0) return null;
  const ultimo = e.dias[e.dias.length - 1]!;
  if (ultimo.dia !== e.dia) return null;
  const ppm = e.ppm_teclado > 0 ? e.ppm_teclado : 40;
  // The wait for each dictation counts against the time saved, as in the all-time figure: today's share of
  // it, so that on a first day the two figures are one number.
  const ciclo = e.ditados > 0 && Number.isFinite(e.ms_ciclo) ? e.ms_ciclo * (ultimo.ditados / e.ditados) : 0;
  return {
    ditados: ultimo.ditados,
    palavras: ultimo.palavras,
    poupadoS: Math.max(0, (ultimo.palavras / ppm) * 60 - (ciclo / 1000 + ultimo.segundos_falados)),
  };
}

export interface LinhaDoHistorico {
  indice: number;
  item: Item;
}

export interface GrupoDoHistorico {
  rotulo: string | null;
  linhas: LinhaDoHistorico[];
}

export function gruposDoHistorico(historico: readonly Item[], busca: string, agora: Date): GrupoDoHistorico[] {
  const termo = busca.trim().toLowerCase();
  const linhas = historico.map((item, indice) => ({ item, indice }));
  if (termo) {
    const achadas = linhas.filter((l) => l.item.texto.toLowerCase().includes(termo));
    return achadas.length ? [{ rotulo: null, linhas: achadas }] : [];
  }
  const grupos: GrupoDoHistorico[] = [];
  for (const l of linhas) {
    const rotulo = rotuloDoDia(new Date(l.item.em * 1000), agora);
    const ultimo = grupos[grupos.length - 1];
    if (ultimo && ultimo.rotulo === rotulo) ultimo.linhas.push(l);
    else grupos.push({ rotulo, linhas: [l] });
  }
  return grupos;
}
