// The notepad's page: reads the notes and the theme once, follows "vozelo:notas", and renders.
import { render } from "preact";
import { CONFIG_PADRAO } from "../config_padrao";
import { chamar, invoke, ouvir } from "../ponte";
import { criarNotepad } from "./estado";
import { janelaPelaPonte } from "./janela";
import { Notepad } from "./Notepad";

const notepad = criarNotepad({
  listar: () => invoke("listar_notas"),
  salvar: (lista, { base, novas }) => invoke("salvar_notas", { lista, base, novas }),
  copiar: (t) => invoke("copiar", { t }),
});

void notepad.iniciar();
ouvir("vozelo:notas", notepad.receber);
chamar("ler_config", CONFIG_PADRAO).then(
  (config) => {
    if ((config as { tema?: unknown }).tema === "claro") document.documentElement.setAttribute("data-tema", "claro");
    else document.documentElement.removeAttribute("data-tema");
  },
  () => {},
);

const abrirLink = (url: string) => {
  invoke("abrir_url", { url }).catch(() => {});
};

const raiz = document.getElementById("raiz");
if (raiz) render(<Notepad notepad={notepad} janela={janelaPelaPonte()} abrirLink={abrirLink} />, raiz);
