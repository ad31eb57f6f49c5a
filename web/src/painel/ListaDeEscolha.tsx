// A list to pick one entry from, drawn by the page in the palette and the panel's typeface: the popup of a
// native <select> is the toolkit's own (white, another font) and takes no style. The focus stays on the
// button while the list is open. Keys: Enter, Space or an arrow opens it; the arrows, Home and End move;
// Enter or Space picks; Escape closes the list alone (not the dialog around it); Tab leaves it closed.
// A press outside closes it. It opens upwards when the window has no room for it below. Main thread only.
import { useEffect, useRef, useState } from "preact/hooks";
import { eTab } from "./modais";

// The open list's largest height (its style's max-height) and its gap to the button.
const ALTURA_DA_LISTA = 244;

export interface OpcaoDaLista {
  valor: string;
  texto: string;
}

export function ListaDeEscolha({
  valor,
  opcoes,
  aoEscolher,
  rotulo,
  desabilitada = false,
}: {
  valor: string;
  opcoes: readonly OpcaoDaLista[];
  aoEscolher(valor: string): void;
  rotulo: string;
  desabilitada?: boolean;
}) {
  // Kept in refs as well: keys that come faster than the renders see every key before them.
  const [aberta, mudarAberta] = useState(false);
  const [ativa, mudarAtiva] = useState(0);
  const [acima, definirAcima] = useState(false);
  const agora = useRef({ aberta: false, ativa: 0 });
  const definirAberta = (v: boolean) => {
    agora.current.aberta = v;
    mudarAberta(v);
  };
  const definirAtiva = (v: number) => {
    agora.current.ativa = v;
    mudarAtiva(v);
  };
  const raiz = useRef<HTMLDivElement>(null);
  const lista = useRef<HTMLUListElement>(null);
  const atual = opcoes.find((o) => o.valor === valor) ?? opcoes[0];

  // A list turned off while open closes.
  useEffect(() => {
    if (desabilitada && aberta) definirAberta(false);
  }, [desabilitada]);
  useEffect(() => {
    if (!aberta) return;
    const fora = (ev: MouseEvent) => {
      if (!raiz.current?.contains(ev.target as Node)) definirAberta(false);
    };
    document.addEventListener("mousedown", fora, true);
    return () => document.removeEventListener("mousedown", fora, true);
  }, [aberta]);
  useEffect(() => {
    if (aberta) lista.current?.children[ativa]?.scrollIntoView?.({ block: "nearest" });
  }, [aberta, ativa]);

  const abrir = () => {
    const r = raiz.current?.getBoundingClientRect();
    definirAcima(!!r && window.innerHeight - r.bottom < ALTURA_DA_LISTA && r.top > window.innerHeight - r.bottom);
    definirAtiva(Math.max(0, opcoes.findIndex((o) => o.valor === valor)));
    definirAberta(true);
  };
  const escolher = (i: number) => {
    const o = opcoes[i];
    definirAberta(false);
    if (o && o.valor !== valor) aoEscolher(o.valor);
  };
  const tecla = (ev: KeyboardEvent) => {
    const { aberta, ativa } = agora.current;
    if (!aberta) {
      if (ev.key === "ArrowDown" || ev.key === "ArrowUp" || ev.key === "Enter" || ev.key === " ") {
        ev.preventDefault();
        abrir();
      }
      return;
    }
    const mover = (i: number) => {
      ev.preventDefault();
      definirAtiva(Math.max(0, Math.min(opcoes.length - 1, i)));
    };
    if (ev.key === "ArrowDown") mover(ativa + 1);
    else if (ev.key === "ArrowUp") mover(ativa - 1);
    else if (ev.key === "Home") mover(0);
    else if (ev.key === "End") mover(opcoes.length - 1);
    else if (ev.key === "Enter" || ev.key === " ") {
      ev.preventDefault();
      escolher(ativa);
    } else if (ev.key === "Escape") {
      ev.preventDefault();
      ev.stopPropagation();
      definirAberta(false);
    } else if (eTab(ev)) definirAberta(false);
  };

  const id = `lista-${rotulo.replace(/\W+/g, "-")}`;
  return (
    <div class={`lista-de-escolha${aberta ? " aberta" : ""}${acima ? " acima" : ""}`} ref={raiz}>
      <button
        type="button"
        class="lista-botao"
        aria-haspopup="listbox"
        aria-expanded={aberta}
        aria-label={rotulo}
        disabled={desabilitada}
        aria-activedescendant={aberta ? `${id}-${ativa}` : undefined}
        onClick={() => (aberta ? definirAberta(false) : abrir())}
        onKeyDown={tecla}
      >
        <span class="lista-valor">{atual?.texto ?? ""}</span>
      </button>
      {aberta && !desabilitada && (
        <ul class="lista-opcoes" role="listbox" aria-label={rotulo} ref={lista}>
          {opcoes.map((o, i) => (
            <li
              key={o.valor}
              id={`${id}-${i}`}
              role="option"
              aria-selected={o.valor === valor}
              class={i === ativa ? "lista-opcao ativa" : "lista-opcao"}
              onMouseEnter={() => definirAtiva(i)}
              // The focus stays on the button: a press on an entry must not take it.
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => escolher(i)}
            >
              {o.texto}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
