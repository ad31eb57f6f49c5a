// The release-notes dialog as a pure step: when the list is fetched, which mode opens, and what closing
// stores. The frame feeds it the settings it watches (version, `nota_vista`, `onboarding_visto`), the
// answers of `novidades` and the user's presses; it carries out the effects (fetch, store `nota_vista`).
// An answer is tagged with the conditions it was asked under and dropped when they changed meanwhile.

export interface Nota {
  versao: string;
  data: string; // YYYY-MM-DD
  texto: string;
}

export type Modo = "nenhum" | "nova" | "completa";

export interface CondicoesDasNovidades {
  versao: string | null; // null: not known yet
  configCarregada: boolean;
  notaVista: string;
  onboardingVisto: boolean;
}

export interface EstadoDasNovidades {
  lista: readonly Nota[] | null; // null: none fetched in this page, or the full list's answer is awaited
  modo: Modo;
  versao: string | null;
  pedido: string | null; // the conditions of the automatic fetch in flight
}

export const estadoInicialDasNovidades = (): EstadoDasNovidades => ({ lista: null, modo: "nenhum", versao: null, pedido: null });

export type EventoDasNovidades =
  | { tipo: "condicoes"; condicoes: CondicoesDasNovidades }
  | { tipo: "resposta"; pedido: string; lista: readonly Nota[] }
  | { tipo: "abrir_completa" } // the side bar's version button
  | { tipo: "ver_antes" } // "Ver o que mudou antes"
  | { tipo: "fechar" }; // "Entendi", "Fechar", "×" or the veil

export type EfeitoDasNovidades = { tipo: "buscar"; pedido: string } | { tipo: "salvar"; campos: { nota_vista: string } };

const chave = (c: CondicoesDasNovidades) => JSON.stringify([c.versao, c.notaVista, c.onboardingVisto]);
// The full list's own fetch: its answer is never stale.
export const PEDIDO_DA_LISTA = "lista";

export function passoDasNovidades(
  e: EstadoDasNovidades,
  ev: EventoDasNovidades,
): { estado: EstadoDasNovidades; efeitos: EfeitoDasNovidades[] } {
  const efeitos: EfeitoDasNovidades[] = [];
  let s = e;
  switch (ev.tipo) {
    case "condicoes": {
      const c = ev.condicoes;
      const buscar = c.versao !== null && c.configCarregada && c.notaVista !== c.versao && c.onboardingVisto;
      const pedido = buscar ? chave(c) : null;
      s = { ...s, versao: c.versao, pedido };
      if (pedido !== null && pedido !== e.pedido) efeitos.push({ tipo: "buscar", pedido });
      break;
    }
    case "resposta":
      if (ev.pedido === PEDIDO_DA_LISTA) {
        s = { ...s, lista: ev.lista };
        break;
      }
      if (ev.pedido !== s.pedido) break;
      s = { ...s, pedido: null };
      if (ev.lista.length === 0) break;
      s = { ...s, lista: ev.lista };
      if (s.modo === "nenhum" && ev.lista.some((n) => n.versao === s.versao)) s = { ...s, modo: "nova" };
      break;
    case "abrir_completa":
      // An empty list is a feed that could not be read (or held nothing): only a list with entries is kept,
      // so opening again asks again, showing nothing until the answer comes.
      s = { ...s, modo: "completa", lista: s.lista?.length ? s.lista : null };
      if (s.lista === null) efeitos.push({ tipo: "buscar", pedido: PEDIDO_DA_LISTA });
      break;
    case "ver_antes":
      if (s.modo === "nova") s = { ...s, modo: "completa" };
      break;
    case "fechar":
      if (s.modo === "nova" && s.versao !== null) efeitos.push({ tipo: "salvar", campos: { nota_vista: s.versao } });
      s = { ...s, modo: "nenhum" };
      break;
  }
  return { estado: s, efeitos };
}

// The running version's entry, shown in "new" mode.
export const notaDaVersao = (e: EstadoDasNovidades): Nota | undefined => e.lista?.find((n) => n.versao === e.versao);

export const paragrafos = (texto: string): string[] =>
  texto
    .split(/\n\s*\n/)
    .map((p) => p.trim())
    .filter((p) => p !== "");

const MESES = [
  "janeiro",
  "fevereiro",
  "março",
  "abril",
  "maio",
  "junho",
  "julho",
  "agosto",
  "setembro",
  "outubro",
  "novembro",
  "dezembro",
];

// "3 de março" for "2026-03-03" (read at local noon, so no time zone moves the day); "" when unreadable.
export function dataDaNota(data: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(data);
  if (!m) return "";
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 12);
  if (d.getFullYear() !== Number(m[1]) || d.getMonth() !== Number(m[2]) - 1 || d.getDate() !== Number(m[3])) return "";
  return `${d.getDate()} de ${MESES[d.getMonth()]}`;
}

export const TEXTO_SEM_LISTA = "Não consegui buscar a lista agora. Tenta de novo daqui a pouco.";
