// The floating bar's page.
import { render } from "preact";
import "../ponte";
import { Barra } from "./Barra";

const raiz = document.getElementById("raiz");
if (raiz) render(<Barra />, raiz);
