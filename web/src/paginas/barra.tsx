// The floating bar's page; its content comes with the bar.
import { render } from "preact";
import "../ponte";

function Barra() {
  return null;
}

const raiz = document.getElementById("raiz");
if (raiz) render(<Barra />, raiz);
