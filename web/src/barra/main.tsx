// The floating bar's page: inside the program it follows the program's events and reports its paints and
// rests; outside it (a plain browser) it shows the preview (see previa.ts).
import { render } from "preact";
import { chamar, dentroDoPrograma, invoke, ouvir, shell } from "../ponte";
import { FACILIDADES } from "../comandos.gerado";
import { Barra } from "./Barra";
import { criarControle, type Ambiente } from "./controle";
import { arrastar, type JanelaDoArrasto } from "./arrasto";
import { formaDaBarra, type Caixa } from "./forma";
import { PERFIL_INICIAL, type Efeito } from "./logica";
import { eFase, estadoDePrevia, rodarDemonstracao } from "./previa";

const ignorar = () => {};

// The typeface is loaded while the bar rests, so the first pill of a dictation paints its text at once
// (a face still loading would keep the text blank for a moment).
void document.fonts?.load('11px "Vozelo Sans"').catch(ignorar);
void document.fonts?.load('600 11px "Vozelo Sans"').catch(ignorar);

const ambiente: Ambiente = {
  agora: () => performance.now(),
  depois: (ms, fn) => {
    const t = setTimeout(fn, ms);
    return () => clearTimeout(t);
  },
  proximoQuadro: (fn) => {
    const q = requestAnimationFrame(fn);
    return () => cancelAnimationFrame(q);
  },
  executar: (efeito: Efeito) => {
    const pedido =
      efeito.comando === "barra_pintou" ? invoke("barra_pintou", { ms: efeito.ms }) : invoke("barra_repousa");
    pedido.catch(ignorar);
  },
};

const controle = criarControle(ambiente);
const { loja, enviar } = controle;

// The theme follows the profile: "claro" is light, anything else dark.
let temaAplicado: string | null = null;
loja.assinar((e) => {
  if (e.perfil.tema === temaAplicado) return;
  temaAplicado = e.perfil.tema;
  if (e.perfil.tema === "claro") document.documentElement.setAttribute("data-tema", "claro");
  else document.documentElement.removeAttribute("data-tema");
});

// The window's own frame, the pointer and the window's moves go through the program (physical pixels): a
// page may not move its window by itself while a button is down.
const razao = () => (Number.isFinite(window.devicePixelRatio) && window.devicePixelRatio > 0 ? window.devicePixelRatio : 1);
const janelaPropria: JanelaDoArrasto = {
  geometria: () => shell(FACILIDADES.janela.geometria),
  area: () => invoke("barra_area"),
  ponteiro: () => shell(FACILIDADES.janela.ponteiro),
  mover: (x, y) => {
    shell(FACILIDADES.janela.mover, { x, y }).catch(ignorar);
  },
  proximoQuadro: (fn) => requestAnimationFrame(() => fn()),
};

let arrastando = false;
function aoPressionar(ev: PointerEvent) {
  if (loja.ler().fase !== "ajuste" || ev.button !== 0 || arrastando) return;
  ev.preventDefault();
  arrastando = true;
  const p = razao();
  arrastar({ x: ev.clientX * p, y: ev.clientY * p }, p, janelaPropria)
    .catch(ignorar)
    .finally(() => {
      arrastando = false;
    });
}

if (dentroDoPrograma()) {
  ouvir("vozelo:estado", (d) => enviar({ tipo: "estado", dados: d }));
  ouvir("vozelo:cota", (d) => enviar({ tipo: "cota", dados: d }));
  ouvir("vozelo:ditado", (d) =>
    enviar({ tipo: "ditado", colado: (d as { colado?: unknown } | null)?.colado !== false }),
  );
  ouvir("vozelo:nivel", (d) => enviar({ tipo: "nivel", valor: Number(d) }));
  ouvir("vozelo:barra", (d) => {
    if (d && typeof d === "object") enviar({ tipo: "perfil", perfil: { ...PERFIL_INICIAL, ...d } });
  });
  ouvir("vozelo:modo-do-ditado", (d) =>
    enviar({ tipo: "modo_do_ditado", modo: d && typeof d === "object" ? d : null }),
  );
  ouvir("vozelo:modo-trocado", (d) => enviar({ tipo: "modo_trocado", texto: typeof d === "string" ? d : String(d ?? "") }));
  ouvir("vozelo:barra-ajuste", (d) => enviar({ tipo: "ajuste", ligar: d === true }));
  chamar("ler_perfil_barra", PERFIL_INICIAL)
    .then((p) => enviar({ tipo: "perfil", perfil: { ...PERFIL_INICIAL, ...p } }))
    .catch(ignorar);
  invoke("estado_atual")
    .then((d) => enviar({ tipo: "estado_inicial", dados: d }))
    .catch(ignorar);
} else {
  controle.parar();
  const fase = new URLSearchParams(location.search).get("fase");
  if (eFase(fase)) controle.fixar(estadoDePrevia(fase, performance.now()));
  else rodarDemonstracao(controle.fixar, loja.ler, () => performance.now());
}

// The pill's place without its transforms, in page pixels: what it rests on once its entrance is over (the
// entrance, from a little lower, is cut at the bottom meanwhile). Its drawn box would change with every
// frame of the entrance, and each new cut makes the window system redraw the window.
function caixaDoLayout(e: HTMLElement): Caixa {
  let x = 0;
  let y = 0;
  for (let n: HTMLElement | null = e; n; n = n.offsetParent as HTMLElement | null) {
    x += n.offsetLeft;
    y += n.offsetTop;
  }
  return { left: x, top: y, right: x + e.offsetWidth, bottom: y + e.offsetHeight };
}

// Tells the program what is painted whenever it may have changed: each drawing (measured at once, not on
// the next frame, which a window cut to nothing may not get), a size that moves (the middle opening), and
// the end of a transition. Only a change is sent.
let formaEnviada = "";
const medirForma = () => {
  if (!dentroDoPrograma()) return;
  const pilula = document.querySelector<HTMLElement>(".pilula");
  const forma = formaDaBarra(loja.ler(), pilula ? [caixaDoLayout(pilula)] : []);
  const texto = JSON.stringify(forma);
  if (texto === formaEnviada) return;
  formaEnviada = texto;
  shell(FACILIDADES.janela.forma, forma).catch(() => {
    formaEnviada = "";
  });
};

const raiz = document.getElementById("barra");
if (raiz) render(<Barra loja={loja} aoPressionar={aoPressionar} aoDesenhar={medirForma} />, raiz);
if (dentroDoPrograma()) {
  const pilula = document.querySelector(".pilula");
  if (pilula && typeof ResizeObserver !== "undefined") new ResizeObserver(medirForma).observe(pilula);
  document.addEventListener("transitionend", medirForma);
  document.addEventListener("animationend", medirForma);
}
