// The formatting toolbar shared by the notepad and the Rascunho tab. Each button keeps the editor's focus
// and selection when pressed (mousedown does nothing), then the editor applies the command.
export type ChaveDeFormato = "titulo" | "sub" | "corpo" | "b" | "i" | "u" | "risc" | "ul" | "ol" | "quote" | "link";

interface Botao {
  chave: ChaveDeFormato;
  rotulo: string;
  dica: string;
}

export const BOTOES_DE_FORMATO: readonly Botao[] = [
  { chave: "titulo", rotulo: "Título", dica: "Título" },
  { chave: "sub", rotulo: "Subtítulo", dica: "Subtítulo" },
  { chave: "corpo", rotulo: "Corpo", dica: "Texto normal" },
  { chave: "b", rotulo: "B", dica: "Negrito" },
  { chave: "i", rotulo: "I", dica: "Itálico" },
  { chave: "u", rotulo: "U", dica: "Sublinhado" },
  { chave: "risc", rotulo: "S", dica: "Riscado" },
  { chave: "ul", rotulo: "", dica: "Lista" },
  { chave: "ol", rotulo: "", dica: "Lista numerada" },
  { chave: "quote", rotulo: "", dica: "Citação" },
  { chave: "link", rotulo: "", dica: "Link" },
];

function Icone({ chave }: { chave: ChaveDeFormato }) {
  const comum = { width: 16, height: 16, viewBox: "0 0 16 16", fill: "none", stroke: "currentColor", "stroke-width": 1.6, "stroke-linecap": "round" as const, "aria-hidden": true };
  switch (chave) {
    case "ul":
      return (
        <svg {...comum}>
          <circle cx="3" cy="4" r="0.9" fill="currentColor" /><circle cx="3" cy="8" r="0.9" fill="currentColor" /><circle cx="3" cy="12" r="0.9" fill="currentColor" />
          <path d="M6 4h8M6 8h8M6 12h8" />
        </svg>
      );
    case "ol":
      return (
        <svg {...comum}>
          <path d="M2.5 2.8l1-.6v3.6M6.5 4h7.5M6.5 8h7.5M6.5 12h7.5M2.2 10.3c.3-.6 1.8-.7 1.8.3 0 .8-1.8 1.4-1.8 2.4H4" />
        </svg>
      );
    case "quote":
      return (
        <svg {...comum}>
          <path d="M3 5h3v3c0 2-1 3-3 3.5M9.5 5h3v3c0 2-1 3-3 3.5" />
        </svg>
      );
    case "link":
      return (
        <svg {...comum}>
          <path d="M7 9a3 3 0 0 0 4.2 0l2-2a3 3 0 0 0-4.2-4.2l-.8.8M9 7a3 3 0 0 0-4.2 0l-2 2a3 3 0 0 0 4.2 4.2l.8-.8" />
        </svg>
      );
    default:
      return null;
  }
}

export function BarraDeFormatacao({ aoFormatar }: { aoFormatar(chave: ChaveDeFormato): void }) {
  return (
    <div class="barra-de-formatacao" role="toolbar">
      {BOTOES_DE_FORMATO.map((b) => (
        <button
          key={b.chave}
          type="button"
          class={`formato formato-${b.chave}`}
          title={b.dica}
          aria-label={b.dica}
          onMouseDown={(e) => e.preventDefault()}
          onClick={() => aoFormatar(b.chave)}
        >
          {b.rotulo || <Icone chave={b.chave} />}
        </button>
      ))}
    </div>
  );
}
