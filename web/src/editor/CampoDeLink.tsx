// The link field under the editor's toolbar: type an address, Enter or "Aplicar" hands over the normalised
// target, Escape or "Cancelar" closes it. Its buttons do not take the focus (the editor keeps its
// selection); a refused address marks the field "errado" until the text changes.
import { useEffect, useRef, useState } from "preact/hooks";
import { normalizarLink } from "./link";

export const PLACEHOLDER_DO_LINK = "exemplo.com.br, ou cole o endereço";

export interface PropsDoCampoDeLink {
  aberto: boolean;
  aoAplicar(endereco: string): void;
  aoCancelar(): void;
}

export function CampoDeLink({ aberto, aoAplicar, aoCancelar }: PropsDoCampoDeLink) {
  const [texto, definirTexto] = useState("");
  const [errado, definirErrado] = useState(false);
  const entrada = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (aberto) entrada.current?.focus();
  }, [aberto]);

  if (!aberto) return null;

  const aplicar = () => {
    const endereco = normalizarLink(texto);
    if (endereco === null) {
      definirErrado(true);
      return;
    }
    definirTexto("");
    definirErrado(false);
    aoAplicar(endereco);
  };
  const cancelar = () => {
    definirTexto("");
    definirErrado(false);
    aoCancelar();
  };
  const semFoco = (e: Event) => e.preventDefault();

  return (
    <div class="campo-de-link">
      <input
        ref={entrada}
        class={errado ? "errado" : undefined}
        type="text"
        spellcheck={false}
        placeholder={PLACEHOLDER_DO_LINK}
        value={texto}
        onInput={(e) => {
          definirTexto((e.currentTarget as HTMLInputElement).value);
          definirErrado(false);
        }}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            aplicar();
          } else if (e.key === "Escape") {
            e.preventDefault();
            cancelar();
          }
        }}
      />
      <button type="button" class="aplicar" onMouseDown={semFoco} onClick={aplicar}>
        Aplicar
      </button>
      <button type="button" class="cancelar" onMouseDown={semFoco} onClick={cancelar}>
        Cancelar
      </button>
    </div>
  );
}
