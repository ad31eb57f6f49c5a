// The hotkey capture as a pure step: keys go down and up, the best set so far is kept, and the first
// release after a set exists ends the capture with it. Then the combination is checked for the talk
// hotkey or the mode hotkey, with the warning texts.
export type AlvoDaCaptura = "fala" | "modo";

export interface Captura {
  seguradas: readonly string[];
  melhor: readonly string[];
}

export const capturaVazia = (): Captura => ({ seguradas: [], melhor: [] });

const MODIFICADORES = ["Ctrl", "Win", "Alt", "Shift"] as const;
const ORDEM: Record<string, number> = { Ctrl: 0, Win: 1, Alt: 2, Shift: 3 };

// Where the engine gives the logo key no name of its own, the physical key tells it.
const CODIGOS_DA_TECLA_WIN = ["MetaLeft", "MetaRight", "OSLeft", "OSRight"];

// The key's name, or null for a key the capture ignores. `code` is the event's physical key: WebKitGTK
// names the logo key (X's Super_L and Super_R) "Super" or "Hyper" rather than "Meta".
export function nomeDaTecla(key: string, code = ""): string | null {
  switch (key) {
    case "Meta":
    case "OS":
    case "Super":
    case "Hyper":
      return "Win";
    case "Control":
      return "Ctrl";
    case "Alt":
    case "AltGraph":
      return "Alt";
    case "Shift":
      return "Shift";
    case " ":
      return "Space";
    case "CapsLock":
      return "CapsLock";
    case "Tab":
      return "Tab";
  }
  if (/^F([1-9]|1\d|2[0-4])$/.test(key)) return key;
  if (/^[\p{L}\p{N}]$/u.test(key)) return key.toUpperCase();
  if (CODIGOS_DA_TECLA_WIN.includes(code)) return "Win";
  return null;
}

// Ctrl, Win, Alt, Shift first, then the others in the order pressed.
export function ordenar(teclas: readonly string[]): string[] {
  const mods = teclas.filter((t) => t in ORDEM).sort((a, b) => ORDEM[a]! - ORDEM[b]!);
  return [...mods, ...teclas.filter((t) => !(t in ORDEM))];
}

export function descer(c: Captura, nome: string): Captura {
  const seguradas = c.seguradas.includes(nome) ? [...c.seguradas] : [...c.seguradas, nome];
  const ordenadas = ordenar(seguradas);
  return { seguradas, melhor: ordenadas.length >= c.melhor.length ? ordenadas : c.melhor };
}

// The capture after a key-up, and the combination when the capture ends.
export function subir(c: Captura, nome: string): { captura: Captura; fim: string | null } {
  const seguradas = c.seguradas.filter((t) => t !== nome);
  if (c.melhor.length > 0) return { captura: capturaVazia(), fim: c.melhor.join("+") };
  return { captura: { ...c, seguradas }, fim: null };
}

const temModificador = (combo: string) => combo.split("+").some((p) => (MODIFICADORES as readonly string[]).includes(p));
const funcaoSozinha = (combo: string) => /^F([1-9]|1\d|2[0-4])$/.test(combo);

// null when acceptable, else the warning.
export function avisoDaCombinacao(alvo: AlvoDaCaptura, combo: string): string | null {
  if (!combo) return "Não capturei nenhuma tecla. Tenta de novo.";
  if (alvo === "fala") {
    if (temModificador(combo) || funcaoSozinha(combo)) return null;
    return `"${combo}" dispararia sozinho enquanto você escreve. Segure junto com Ctrl, Alt, Shift ou Win, ou use uma tecla de função como F8.`;
  }
  if (temModificador(combo)) return null;
  return `"${combo}" dispararia sozinho enquanto você escreve. Junta com Ctrl, Alt, Shift ou Win.`;
}

export const avisoDaRecusa = (alvo: AlvoDaCaptura, combo: string) =>
  alvo === "modo"
    ? `Não consigo usar "${combo}" pra trocar de modo. Se for igual à sua tecla de fala, escolha outra.`
    : `Não consigo usar "${combo}". Tenta outra combinação.`;
