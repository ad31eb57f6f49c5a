// The notepad's page; its content comes with the notes.
import { render } from "preact";
import "../ponte";

function Notepad() {
  return null;
}

const raiz = document.getElementById("raiz");
if (raiz) render(<Notepad />, raiz);
