// The browser tests' harness for the Dicionário, Estilos, Atalhos and Insights tabs: mounts the tab named in
// the address (?aba=...) alone, in the theme named there (?tema=claro), inside a content column like the
// panel's, so each tab is checked without the frame.
import { render } from "preact";
import { Atalhos } from "../../src/painel/abas/atalhos/Atalhos";
import { Dicionario } from "../../src/painel/abas/dicionario/Dicionario";
import { Estilos } from "../../src/painel/abas/estilos/Estilos";
import { Insights } from "../../src/painel/abas/insights/Insights";
import "../../src/estilo/tema.css";
import "./abas.css";

const abas = { dicionario: Dicionario, estilos: Estilos, atalhos: Atalhos, insights: Insights } as const;

const parametros = new URLSearchParams(location.search);
if (parametros.get("tema") === "claro") document.documentElement.dataset.tema = "claro";
const Aba = abas[(parametros.get("aba") ?? "dicionario") as keyof typeof abas] ?? Dicionario;
const raiz = document.getElementById("raiz");
if (raiz)
  render(
    <main class="conteudo">
      <Aba />
    </main>,
    raiz,
  );
