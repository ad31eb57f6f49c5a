// The settings' paste test, as a user sees it: the text is pasted into a field of the settings themselves
// (the window in front when the button is pressed), so the test shows whether it landed, not only whether
// the keystroke went out. `esperarOTexto` watches the field; `textoDaColagem` says each outcome.
export const TEXTO_DE_TESTE = "Vozelo funcionando.";
// How long a pasted text may take to reach the field after the keystroke went out.
export const ESPERA_DA_COLAGEM = 2000;

export type ResultadoDaColagem =
  | { fase: "colando" }
  | { fase: "chegou" } // the keystroke went out and the text is in the field
  | { fase: "nao_chegou" } // the keystroke went out, the field got nothing
  | { fase: "sem_destino" } // nothing in focus could take it: no keystroke was sent
  | { fase: "falhou"; erro: string };

export function textoDaColagem(r: ResultadoDaColagem): string {
  switch (r.fase) {
    case "colando":
      return "Colando…";
    case "chegou":
      return `Colou: "${TEXTO_DE_TESTE}" chegou no campo, do jeito que chega nos outros apps.`;
    case "nao_chegou":
      return "Mandei colar, mas o texto não chegou no campo. Tenta de novo; se continuar, conta pra gente aqui embaixo.";
    case "sem_destino":
      return "Não colei: nada em foco pra receber o texto. Clica no campo e tenta de novo.";
    case "falhou":
      return `Não consegui colar. ${r.erro}`;
  }
}

export const deuCerto = (r: ResultadoDaColagem) => r.fase === "chegou" || r.fase === "colando";

// Resolves true once the field holds `texto` (from an input event), false after `ms`. `cancelar` stops it.
export function esperarOTexto(campo: HTMLInputElement, texto: string, ms: number): { chegou: Promise<boolean>; cancelar(): void } {
  let cancelar = () => {};
  const chegou = new Promise<boolean>((pronto) => {
    const ver = () => {
      if (campo.value.includes(texto)) fim(true);
    };
    const prazo = setTimeout(() => fim(false), ms);
    const fim = (v: boolean) => {
      clearTimeout(prazo);
      campo.removeEventListener("input", ver);
      pronto(v);
    };
    cancelar = () => fim(false);
    campo.addEventListener("input", ver);
  });
  return { chegou, cancelar };
}
