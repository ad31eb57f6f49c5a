// The floating bar's page: inside the program it follows the program's events and reports its paints and
// rests; outside it (a plain browser) it shows the preview (see previa.ts).
import { render } from "preact";
import { chamar, dentroDoPrograma, invoke, ouvir } from "../ponte";
import { Barra } from "./Barra";
import { criarControle, type Ambiente } from "./controle";
import { PERFIL_INICIAL, posicaoDoArrasto, type Efeito } from "./logica";
import { eFase, estadoDePrevia, rodarDemonstracao } from "./previa";

const ignorar = () => {};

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

// The window's own position and size, in physical pixels. The page reaches its window through the web
// platform's window geometry; the program's bar window honours it.
const razao = () => (Number.isFinite(window.devicePixelRatio) && window.devicePixelRatio > 0 ? window.devicePixelRatio : 1);
const janelaPropria = {
  ler: () => {
    const p = razao();
    return {
      x: Math.round(window.screenX * p),
      y: Math.round(window.screenY * p),
      largura: Math.round(window.outerWidth * p),
      altura: Math.round(window.outerHeight * p),
    };
  },
  mover: (x: number, y: number) => {
    const p = razao();
    try {
      window.moveTo(x / p, y / p);
    } catch {
      // A window that cannot move stays where it is.
    }
  },
};

async function arrastar(ev: PointerEvent) {
  if (loja.ler().fase !== "ajuste") return;
  ev.preventDefault();
  const alvo = ev.currentTarget instanceof Element ? ev.currentTarget : document.documentElement;
  const id = ev.pointerId;
  try {
    alvo.setPointerCapture(id);
  } catch {
    // Capture is a nicety: without it the drag still follows moves over the page.
  }
  const p = razao();
  const inicio = { x: ev.screenX * p, y: ev.screenY * p };
  const [janela, area] = await Promise.all([
    Promise.resolve(janelaPropria.ler()),
    invoke("barra_area").catch(() => null),
  ]);
  const mover = (m: PointerEvent) => {
    const pos = posicaoDoArrasto({ janela, inicio, ponteiro: { x: m.screenX * p, y: m.screenY * p }, area, razao: p });
    janelaPropria.mover(pos.x, pos.y);
  };
  const soltar = () => {
    alvo.removeEventListener("pointermove", mover as EventListener);
    alvo.removeEventListener("pointerup", soltar);
    alvo.removeEventListener("pointercancel", soltar);
    try {
      alvo.releasePointerCapture(id);
    } catch {
      // Already released.
    }
  };
  alvo.addEventListener("pointermove", mover as EventListener);
  alvo.addEventListener("pointerup", soltar);
  alvo.addEventListener("pointercancel", soltar);
}

if (dentroDoPrograma()) {
  ouvir("vozelo:estado", (d) => enviar({ tipo: "estado", dados: d }));
  ouvir("vozelo:cota", (d) => enviar({ tipo: "cota", dados: d }));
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

const raiz = document.getElementById("barra");
if (raiz) render(<Barra loja={loja} aoPressionar={(ev) => void arrastar(ev)} />, raiz);
