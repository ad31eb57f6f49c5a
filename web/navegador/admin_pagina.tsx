// A page with the administrator's tab alone, for the browser test: the tab in the panel's content area, the
// theme from the address (?tema=claro). It talks to whatever bridge the test put in the window.
import { render } from "preact";
import { Admin } from "../src/painel/abas/admin/Admin";
import "../src/estilo/tema.css";
import "../src/painel/painel.css";

if (new URLSearchParams(location.search).get("tema") === "claro") document.documentElement.dataset.tema = "claro";
const raiz = document.getElementById("raiz");
if (raiz)
  render(
    <main class="conteudo">
      <Admin />
    </main>,
    raiz,
  );
