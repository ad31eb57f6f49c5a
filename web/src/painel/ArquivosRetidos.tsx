// The files the program could read neither in place nor from its backup: said at start, before a save is
// refused, since until then the pages show defaults where the user's own data should be. Shown over every
// screen (sign-in and onboarding too) until the user dismisses it.
import { useLoja } from "../loja";
import type { LojaDoPainel } from "./estado";

// "não consegui ler ..." as a sentence of its own.
const frase = (t: string) => {
  const s = t.trim();
  return s ? s.charAt(0).toUpperCase() + s.slice(1) + (/[.!?]$/.test(s) ? "" : ".") : s;
};

export function ArquivosRetidos({ loja, solto = false }: { loja: LojaDoPainel; solto?: boolean }) {
  const retidos = useLoja(loja, (e) => e.retidos);
  if (retidos.length === 0) return null;
  return (
    <div class={solto ? "banner arquivos-retidos solto" : "banner arquivos-retidos"} role="alert">
      <p class="banner-titulo">
        {retidos.length === 1 ? "Não consegui ler um arquivo seu." : "Não consegui ler alguns arquivos seus."}
      </p>
      <p>
        Até conseguir, o que aparece aqui é o padrão, não o que você tinha, e o Vozelo não grava por cima desses
        arquivos (o que você mudar neles não será salvo):
      </p>
      <ul>
        {retidos.map((t) => (
          <li key={t}>{frase(t)}</li>
        ))}
      </ul>
      <p>Confira as permissões da pasta do Vozelo e abra o Vozelo de novo.</p>
      <div class="banner-acoes">
        <button type="button" class="botao" onClick={() => loja.definir({ retidos: [] })}>
          Entendi
        </button>
      </div>
    </div>
  );
}
