// The main panel page. Its start sequence begins by telling the program that the page mounted; the panel's
// content comes with the areas that own it.
import { render } from "preact";
import { chamar, dentroDoPrograma } from "../ponte";
import { criarLojaDoPainel } from "./estado";
import { Painel } from "./Painel";
import "./painel.css";

const raiz = document.getElementById("raiz");
if (raiz) render(<Painel loja={criarLojaDoPainel()} />, raiz);

if (dentroDoPrograma()) chamar("front_montou", null).catch(() => {});
