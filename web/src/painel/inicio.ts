// The start sequence's decisions, as pure functions of what has arrived: which screen shows, whether the
// opening animation is cut short, and the installation id the usage ping carries.
import type { Config, EstadoDaConta } from "../comandos.gerado";

export type Tela = "abertura" | "nada" | "entrada" | "onboarding" | "painel";

export interface Escolha {
  tela: Tela;
  // the opening animation is cut short (it never shows over a sign-in or the onboarding)
  cortarAbertura: boolean;
}

export function escolherTela(config: Config | null, conta: EstadoDaConta | null, aberturaRodando: boolean): Escolha {
  if (!config || !conta) return { tela: aberturaRodando ? "abertura" : "nada", cortarAbertura: false };
  if (!conta.entrou) return { tela: "entrada", cortarAbertura: true };
  if (!config.onboarding_visto) return { tela: "onboarding", cortarAbertura: true };
  return { tela: "painel", cortarAbertura: false };
}

// A version-4 UUID from the page's crypto facility, or from a weaker random fill of the same pattern.
export function novaInstalacao(c: Partial<Crypto> | undefined = globalThis.crypto): string {
  if (c && typeof c.randomUUID === "function") return c.randomUUID();
  return "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".replace(/[xy]/g, (ch) => {
    const r = Math.floor(Math.random() * 16);
    return (ch === "x" ? r : (r & 0x3) | 0x8).toString(16);
  });
}

// The phrases of the brand bubble; never the one shown last.
export const FRASES_DA_MARCA = [
  "Vozelo!",
  "Tô te ouvindo",
  "Manda a braba",
  "Pode falar",
  "Bora ditar",
  "Aqui, ó",
  "Diz aí",
  "Segura a tecla e manda",
] as const;

export function outraFrase(ultima: string | null, sorteio: () => number = Math.random): string {
  const opcoes = FRASES_DA_MARCA.filter((f) => f !== ultima);
  return opcoes[Math.min(opcoes.length - 1, Math.floor(sorteio() * opcoes.length))]!;
}
