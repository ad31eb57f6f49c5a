// What the administrator's tab derives from the dashboard reply before drawing it: the step-down alerts, the
// engine ladder of each kind, the funnel's rows, the day columns, the usage columns and the device shares.
// Pure functions; the program computes none of this, the tab does, from the figures as they arrive.
import { numero, porcento } from "./formatos";
import { plural } from "../../../plural";
import type { Degrau, DiaFunil, DiaUso, Dispositivo, Etapa, FeedbackResumo, Motor } from "./tipos";

export const TIPOS = [
  { tipo: "limpeza", nome: "Limpeza", sujeito: "A limpeza" },
  { tipo: "stt", nome: "Transcrição", sujeito: "A transcrição" },
] as const;

// Two engines of one kind serving today means the service stepped down that kind's ladder.
export function alertas(motores: readonly Motor[]): string[] {
  return TIPOS.filter(({ tipo }) => motores.filter((m) => m.tipo === tipo).length >= 2).map(
    ({ sujeito }) => `${sujeito} desceu de degrau hoje.`,
  );
}

export interface LinhaDoDegrau {
  degrau: Degrau;
  // "US$ 0.125/h" or "pago" for a paid rung, null for a free one.
  preco: string | null;
  atual: boolean;
  // Filled part of the bar, 0 to 100; null when the rung has no cap (the bar stays empty).
  preenchido: number | null;
  contagem: string;
  // "estourou" or "faltam N" for a rung with a cap, null without.
  resto: string | null;
  cheio: boolean;
}

export interface EscadaDoTipo {
  linhas: LinhaDoDegrau[];
  status: { texto: string; alerta: boolean } | null;
}

export function escadaDoTipo(escada: readonly Degrau[], tipo: string): EscadaDoTipo | null {
  // Array sort is stable, so rungs of equal order keep the order they came in.
  const degraus = escada.filter((d) => d.tipo === tipo).sort((a, b) => a.ordem - b.ordem);
  if (degraus.length === 0) return null;

  let atual = -1;
  degraus.forEach((d, i) => {
    if (d.usados_hoje > 0) atual = i;
  });
  const primeiroPago = degraus.findIndex((d) => d.custa);
  const existePago = primeiroPago >= 0;
  const fronteira = existePago ? primeiroPago : degraus.length - 1;

  const depois = degraus.slice(fronteira);
  const passou = depois.some((d) => d.usados_hoje > 0);
  const somaDepois = depois.reduce((s, d) => s + d.usados_hoje, 0);
  const antesComTeto = degraus.slice(0, fronteira).filter((d) => d.teto_dia !== null);
  const livre = antesComTeto.reduce((s, d) => s + Math.max(0, (d.teto_dia ?? 0) - d.usados_hoje), 0);

  let status: EscadaDoTipo["status"] = null;
  if (passou) {
    status = {
      texto: existePago
        ? `${plural(somaDepois, "ditado já saiu", "ditados já saíram", numero(somaDepois))} no pago hoje`
        : `${plural(somaDepois, "texto já saiu cru", "textos já saíram crus", numero(somaDepois))} hoje`,
      alerta: true,
    };
  } else if (antesComTeto.length > 0) {
    status = {
      texto: existePago
        ? `${plural(livre, "ditado", "ditados", numero(livre))} até começar a custar`
        : `${plural(livre, "ditado", "ditados", numero(livre))} até o texto sair cru`,
      alerta: false,
    };
  }

  const linhas = degraus.map((d, i): LinhaDoDegrau => {
    const teto = d.teto_dia;
    const preco = d.custa ? (d.preco_hora_usd !== null ? `US$ ${d.preco_hora_usd.toFixed(3)}/h` : "pago") : null;
    if (teto === null) {
      return { degrau: d, preco, atual: i === atual, preenchido: null, contagem: `${numero(d.usados_hoje)} hoje`, resto: null, cheio: false };
    }
    const sobra = teto - d.usados_hoje;
    return {
      degrau: d,
      preco,
      atual: i === atual,
      // A cap of 0 is spent before the first use.
      preenchido: teto > 0 ? Math.max(0, Math.min(100, (d.usados_hoje * 100) / teto)) : 100,
      contagem: `${numero(d.usados_hoje)} / ${numero(teto)}`,
      resto: sobra <= 0 ? "estourou" : `faltam ${numero(sobra)}`,
      cheio: d.usados_hoje >= teto,
    };
  });
  return { linhas, status };
}

export const TRES_DIAS_MS = 259_200_000;

export interface LinhaDoFunil {
  etapa: Etapa;
  // The divider "daqui pra baixo, quem já instalou" goes before this row.
  divisor: boolean;
  marca: string | null;
  // "{}% do passo anterior" and its tooltip, when the previous step has people in it.
  doAnterior: { texto: string; dica: string } | null;
  largura: number;
  app: boolean;
}

export function linhasDoFunil(funil: readonly Etapa[], agora: number, dataDe: (iso: string) => string): {
  topo: number;
  linhas: LinhaDoFunil[];
} {
  const topo = funil[0]?.n ?? 0;
  let divisorPosto = false;
  const linhas = funil.map((e, i): LinhaDoFunil => {
    const anterior = i > 0 ? funil[i - 1]! : null;
    const divisor = !divisorPosto && e.lado === "app" && anterior?.lado === "landing";
    if (divisor) divisorPosto = true;

    let marca: string | null = null;
    if (e.primeiro_em !== null && e.n !== 0) {
      const desde = Date.parse(e.primeiro_em);
      if (!Number.isNaN(desde) && agora - desde < TRES_DIAS_MS) marca = `medindo desde ${dataDe(e.primeiro_em)}`;
    } else if (e.n === 0 && e.primeiro_em === null && e.lado === "landing") {
      marca = "ainda sem medição";
    }

    const doAnterior =
      anterior !== null && anterior.n > 0
        ? {
            texto: `${porcento(e.n, anterior.n)}% do passo anterior`,
            dica: `${topo > 0 ? porcento(e.n, topo) : 0}% de quem entrou no topo`,
          }
        : null;

    const largura = e.n > 0 ? Math.min(100, Math.max(2, topo > 0 ? (e.n * 100) / topo : 0)) : 0;
    return { etapa: e, divisor, marca, doAnterior, largura, app: e.lado === "app" };
  });
  return { topo, linhas };
}

export interface ColunaDoDia {
  chave: string;
  // Height of the column and, within it, of the downloads part, both in percent.
  altura: number;
  baixaram: number;
  numero: string;
  diaDoMes: string;
  dica: string;
}

function pedacosDoDia(dia: string): string[] | null {
  const p = dia.slice(0, 10).split("-");
  return p.length === 3 ? p : null;
}

export function colunasDosDias(dias: readonly DiaFunil[]): ColunaDoDia[] {
  const maior = Math.max(1, ...dias.map((d) => d.visitantes));
  return dias.map((d, i) => {
    const p = pedacosDoDia(d.dia);
    const dataCurta = p ? `${p[2]!.padStart(2, "0")}/${p[1]!.padStart(2, "0")}` : d.dia;
    return {
      chave: `${i}:${d.dia}`,
      altura: d.visitantes > 0 ? Math.max(3, porcento(d.visitantes, maior)) : 0,
      baixaram: d.visitantes > 0 ? Math.max(0, Math.min(100, (d.baixaram * 100) / d.visitantes)) : 0,
      numero: d.visitantes !== 0 ? numero(d.visitantes) : "",
      diaDoMes: p ? p[2]! : "",
      dica: `${dataCurta}: ${plural(d.visitantes, "visitante", "visitantes")}, ${plural(d.baixaram, "clicou", "clicaram")} em baixar, ${plural(d.contas, "criou", "criaram")} conta`,
    };
  });
}

export interface ColunaDeUso {
  chave: string;
  altura: number;
  dica: string;
}

export function colunasDeUso(uso: readonly DiaUso[]): { colunas: ColunaDeUso[]; custo: number } {
  const maior = Math.max(1, ...uso.map((u) => u.ditados));
  const colunas = uso.map((u, i) => ({
    chave: `${i}:${u.dia}`,
    altura: Math.min(100, Math.max(3, porcento(u.ditados, maior))),
    dica: `${u.dia}: ${plural(u.ditados, "ditado", "ditados", numero(u.ditados))}, ${plural(u.palavras, "palavra", "palavras", numero(u.palavras))}, ${plural(u.usuarios, "pessoa", "pessoas", numero(u.usuarios))}`,
  }));
  // A cost the program could not write as a number counts as nothing rather than spoiling the sum.
  const custo = uso.reduce((s, u) => s + (u.custo_centavos !== null && Number.isFinite(u.custo_centavos) ? u.custo_centavos : 0), 0);
  return { colunas, custo };
}

// "{}%" of a part of the visitors, or null when there were none.
export function parte(n: number, de: number): string | null {
  return de > 0 ? `${porcento(n, de)}%` : null;
}

const NOMES_DE_APARELHO: Record<string, string> = {
  celular: "Celular",
  tablet: "Tablet",
  computador: "Computador",
  "nao medido": "Antes da medição",
};

export interface Aparelhos {
  fatia: string;
  notaDaFatia: string;
  downloadsNoCelular: number;
  linhas: { dispositivo: Dispositivo; nome: string; taxa: string }[];
}

export function aparelhos(dispositivos: readonly Dispositivo[]): Aparelhos {
  const soma = (filtro: (d: Dispositivo) => boolean, campo: (d: Dispositivo) => number) =>
    dispositivos.filter(filtro).reduce((s, d) => s + campo(d), 0);
  const movel = (d: Dispositivo) => d.dispositivo === "celular" || d.dispositivo === "tablet";
  const medidas = soma((d) => d.dispositivo !== "nao medido", (d) => d.visitas);
  const noCelular = soma(movel, (d) => d.visitas);
  return {
    fatia: medidas > 0 ? `${porcento(noCelular, medidas)}%` : "—",
    notaDaFatia: medidas > 0 ? `${numero(noCelular)} de ${plural(medidas, "visita medida", "visitas medidas", numero(medidas))}` : "ainda sem visita medida",
    downloadsNoCelular: soma(movel, (d) => d.downloads),
    linhas: dispositivos.map((d) => ({
      dispositivo: d,
      nome: Object.prototype.hasOwnProperty.call(NOMES_DE_APARELHO, d.dispositivo) ? NOMES_DE_APARELHO[d.dispositivo]! : d.dispositivo,
      taxa: d.visitas > 0 ? `${porcento(d.downloads, d.visitas)}%` : "—",
    })),
  };
}

export function notaDoFeedback(r: FeedbackResumo): string {
  if (r.total === 0)
    return "Ninguém escreveu ainda. O app convida quem já passou de quinze ditados, e a porta fica aberta em Ajustes.";
  return `${plural(r.total, "resposta", "respostas")}, ${r.ultimos_7} nos últimos 7 dias.`;
}

// Filled and faint stars of a rating; a rating outside 0 to 5 is drawn within it.
export function estrelas(nota: number): { cheias: number; vazias: number; baixa: boolean } {
  const cheias = Math.max(0, Math.min(5, Math.round(nota)));
  return { cheias, vazias: 5 - cheias, baixa: nota <= 2 };
}

// Five limpezas out of four fifths of the cap: the cap is near.
export const limpezasPerto = (hoje: number, teto: number) => teto > 0 && hoje * 5 >= teto * 4;
