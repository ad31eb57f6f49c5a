// The opening animation: a full-window layer with the animated mark and the product name. It ends 1750 ms
// after it appeared, or at the first key or mouse press, then fades out for 420 ms and tells the frame.
// `cortada` ends it at once, without the fade (a sign-in or the onboarding never waits behind it).
import { useEffect, useState } from "preact/hooks";
import { Marca, NomeDoProduto } from "./Marca";

export const DURACAO_DA_ABERTURA_MS = 1750;
export const SAIDA_DA_ABERTURA_MS = 420;

export function Abertura({ cortada, aoTerminar }: { cortada: boolean; aoTerminar(): void }) {
  const [saindo, definirSaindo] = useState(false);

  useEffect(() => {
    if (cortada) {
      aoTerminar();
      return;
    }
    if (saindo) {
      const t = setTimeout(aoTerminar, SAIDA_DA_ABERTURA_MS);
      return () => clearTimeout(t);
    }
    const sair = () => definirSaindo(true);
    const t = setTimeout(sair, DURACAO_DA_ABERTURA_MS);
    window.addEventListener("keydown", sair, true);
    window.addEventListener("mousedown", sair, true);
    return () => {
      clearTimeout(t);
      window.removeEventListener("keydown", sair, true);
      window.removeEventListener("mousedown", sair, true);
    };
  }, [cortada, saindo]);

  if (cortada) return null;
  return (
    <div class={saindo ? "abertura saindo" : "abertura"} aria-hidden="true">
      <Marca tamanho={72} animada />
      <div class="abertura-nome">
        <NomeDoProduto />
      </div>
    </div>
  );
}
