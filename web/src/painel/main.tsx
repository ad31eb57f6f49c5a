// The main panel page: builds the frame's control over the page bridge, renders the frame, and runs the
// start sequence. Sample answers exist only in development builds (the page opened outside the program).
import { render } from "preact";
import * as ponte from "../ponte";
import { criarControleDoPainel } from "./controle";
import { AMOSTRAS } from "./demo";
import { Painel } from "./Painel";
import "./painel.css";

const painel = criarControleDoPainel({
  ponte,
  desenvolvimento: import.meta.env.DEV,
  amostras: import.meta.env.DEV ? AMOSTRAS : undefined,
});

const raiz = document.getElementById("raiz");
if (raiz) render(<Painel painel={painel} />, raiz);
void painel.iniciar();
