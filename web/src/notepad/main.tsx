// The notepad's page.
import { render } from "preact";
import "../ponte";
import { Notepad } from "./Notepad";

const raiz = document.getElementById("raiz");
if (raiz) render(<Notepad />, raiz);
