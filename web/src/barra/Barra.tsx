// The floating bar's pill, drawn from the bar's state alone (see logica.ts); the pointer press in adjust
// mode is handed to `aoPressionar`, and `aoDesenhar` hears of every drawing.
import type { JSX } from "preact";
import { useLayoutEffect } from "preact/hooks";
import { useLoja, type Loja } from "../loja";
import { oculto, textoDaDuracao, textoDoRelogio, textoDoResultado, type EstadoDaBarra } from "./logica";

const BARRAS = 29;

function Icone({ nome }: { nome: "microfone" | "cadeado" | "certo" | "alerta" }) {
  const tracos: Record<typeof nome, JSX.Element> = {
    microfone: (
      <>
        <rect x="9" y="3" width="6" height="11" rx="3" />
        <path d="M5.5 11a6.5 6.5 0 0 0 13 0M12 17.5V21" />
      </>
    ),
    cadeado: (
      <>
        <rect x="5" y="11" width="14" height="10" rx="2.5" />
        <path class="argola" d="M8 11V8a4 4 0 0 1 8 0v3" />
      </>
    ),
    certo: <path d="M5 12.5l4.5 4.5L19 7.5" />,
    alerta: (
      <>
        <path d="M12 3.5L21.5 20h-19z" />
        <path d="M12 10v4.5M12 17.2v.3" />
      </>
    ),
  };
  return (
    <svg class="icone" viewBox="0 0 24 24" aria-hidden="true">
      {tracos[nome]}
    </svg>
  );
}

function Onda({ niveis, pensando }: { niveis: readonly number[]; pensando: boolean }) {
  const ultimos = niveis.slice(-BARRAS);
  return (
    <div class={pensando ? "onda pensando" : "onda"}>
      {ultimos.map((v, i) => (
        <span
          key={i}
          class="traco"
          style={
            pensando
              ? { animationDelay: `${i * 45}ms` }
              : { transform: `scaleY(${(3 + 25 * v) / 28})`, opacity: 0.22 + 0.78 * v }
          }
        />
      ))}
    </div>
  );
}

function Teclas({ atalho }: { atalho: string }) {
  return (
    <span class="chip teclas">
      {atalho.split("+").map((t, i) => (
        <kbd key={i}>{t}</kbd>
      ))}
    </span>
  );
}

function Conteudo({ e }: { e: EstadoDaBarra }) {
  switch (e.fase) {
    case "gravando":
      return (
        <>
          <div class="meio">
            <Onda niveis={e.niveis} pensando={false} />
          </div>
          <span class="relogio">{textoDoRelogio(e.segundos)}</span>
          {e.travado ? (
            <Teclas atalho={e.perfil.atalho} />
          ) : e.modoDoDitado ? (
            <span class="chip destaque" title="Modo escolhido pelo app onde você está ditando">
              {e.modoDoDitado.modo_rotulo}
            </span>
          ) : (
            <span class="chip">{e.perfil.modo_rotulo}</span>
          )}
        </>
      );
    case "transcrevendo":
      return (
        <div class="meio">
          <Onda niveis={e.niveis} pensando />
          <span class="rotulo">Transcrevendo</span>
        </div>
      );
    case "colando":
      return <span class="rotulo">Colando no cursor</span>;
    case "pronto": {
      const r = textoDoResultado(e);
      return (
        <>
          <span class="rotulo">{r.texto}</span>
          {r.semPolimento && <span class="chip destaque">sem polimento</span>}
          {e.resultado && !e.semDestino && <span class="relogio">{textoDaDuracao(e.resultado.ms)}</span>}
        </>
      );
    }
    case "vazio":
      return <span class="rotulo apagado">Não peguei áudio</span>;
    case "erro":
      return <span class="rotulo falha">{e.erro}</span>;
    case "modo":
      return (
        <span class="rotulo">
          Modo <b>{e.modoNovo}</b>
        </span>
      );
    case "ajuste":
      return (
        <>
          <span class="rotulo">Arraste pra onde quiser</span>
          <span class="chip">Solte onde ficar bom</span>
        </>
      );
    default:
      return null;
  }
}

export function Barra({
  loja,
  aoPressionar,
  aoDesenhar,
}: {
  loja: Loja<EstadoDaBarra>;
  aoPressionar?: (ev: PointerEvent) => void;
  // After every drawing, once the page holds it (before the next frame: a window cut to nothing gets none).
  aoDesenhar?: () => void;
}) {
  const e = useLoja(loja, (v) => v);
  useLayoutEffect(() => aoDesenhar?.());
  // A text nothing could take is kept, not pasted: no check mark for it.
  const icone =
    e.fase === "erro"
      ? "alerta"
      : (e.fase === "pronto" && !e.semDestino) || e.fase === "colando"
        ? "certo"
        : e.fase === "gravando" && e.travado
          ? "cadeado"
          : "microfone";
  const ultimo = e.niveis[e.niveis.length - 1] ?? 0;
  const anel =
    e.fase === "gravando" && !e.travado ? { transform: `scale(${1 + 0.55 * ultimo})`, opacity: 0.25 + 0.6 * ultimo } : undefined;
  const classes = [
    "pilula",
    `fase-${e.fase}`,
    e.fase === "parado" && "recolhida",
    e.saindo && "saindo",
    e.fase === "gravando" && e.travado && "travado",
    e.fase === "ajuste" && "ajuste",
  ]
    .filter(Boolean)
    .join(" ");
  return (
    <div class={oculto(e) ? "palco oculto" : "palco"} onPointerDown={(ev) => aoPressionar?.(ev as unknown as PointerEvent)}>
      <div class={classes}>
        <div class="bolha">
          <span class="anel" style={anel} />
          {(e.fase === "transcrevendo" || e.fase === "colando") && <span class="arco" />}
          <Icone nome={icone} />
        </div>
        <Conteudo e={e} />
      </div>
    </div>
  );
}
