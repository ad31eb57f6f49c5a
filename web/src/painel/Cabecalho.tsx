// The panel's header: the tab's title, the guidance's "?" slot, the theme button and the style switcher.
import { useEffect, useRef, useState } from "preact/hooks";
import { useLoja } from "../loja";
import type { Estilo } from "../comandos.gerado";
import type { Aba } from "./abas";
import { usePainel } from "./contexto";
import type { LojaDoPainel } from "./estado";
import { GuiaNoCabecalho } from "./guia";
import { Icone } from "./Icone";
import { Teclas } from "./Teclas";

// A style's text field; empty when a record arrives without it.
const texto = (e: Estilo, k: "nome" | "quando") => {
  const v: unknown = e[k];
  return typeof v === "string" ? v : "";
};

function TrocaDeEstilo({ loja }: { loja: LojaDoPainel }) {
  const painel = usePainel();
  const modo = useLoja(loja, (e) => e.config?.modo ?? "");
  const automatico = useLoja(loja, (e) => e.config?.modo_automatico === true);
  const atalhoModo = useLoja(loja, (e) => e.config?.atalho_modo ?? "");
  const estilos = useLoja(loja, (e) => e.estilos);
  const [aberto, definirAberto] = useState(false);
  const raiz = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!aberto) return;
    const fora = (ev: MouseEvent) => {
      if (raiz.current && ev.target instanceof Node && !raiz.current.contains(ev.target)) definirAberto(false);
    };
    const tecla = (ev: KeyboardEvent) => ev.key === "Escape" && definirAberto(false);
    document.addEventListener("mousedown", fora);
    document.addEventListener("keydown", tecla);
    return () => {
      document.removeEventListener("mousedown", fora);
      document.removeEventListener("keydown", tecla);
    };
  }, [aberto]);
  const atual = estilos.find((e) => e.id === modo);
  if (!atual) return null;
  return (
    <div class="troca-de-estilo" ref={raiz} data-guia="estilo">
      <button type="button" class="troca-de-estilo-botao" aria-expanded={aberto} onClick={() => definirAberto(!aberto)}>
        <span class="rotulo-fraco">Estilo</span>
        <b>{texto(atual, "nome")}</b>
        <Icone nome="seta" tamanho={12} />
      </button>
      {aberto && (
        <div class="menu-de-estilos" role="menu">
          {automatico && (
            <p class="nota-do-menu">
              O app está escolhendo sozinho. O que você marcar aqui vale só no programa onde você está agora.
            </p>
          )}
          {estilos.map((e) => (
            <button
              type="button"
              role="menuitemradio"
              aria-checked={e.id === modo}
              class="linha-de-estilo"
              key={String(e.id)}
              onClick={() => {
                definirAberto(false);
                void painel.salvarAgora({ modo: String(e.id) });
              }}
            >
              <span class="marcador">{e.id === modo ? <Icone nome="certo" tamanho={14} /> : null}</span>
              <span class="nome-e-quando">
                <b>{texto(e, "nome")}</b>
                <small>{texto(e, "quando")}</small>
              </span>
            </button>
          ))}
          <div class="rodape-do-menu">
            {atalhoModo && (
              <span>
                <Teclas combo={atalhoModo} /> passa pro próximo
              </span>
            )}
            <button
              type="button"
              class="link"
              onClick={() => {
                definirAberto(false);
                loja.definir({ aba: "estilos" });
              }}
            >
              Editar estilos
            </button>
          </div>
        </div>
      )}
    </div>
  );
}

export function Cabecalho({ loja, aba }: { loja: LojaDoPainel; aba: Aba }) {
  const painel = usePainel();
  const claro = useLoja(loja, (e) => e.config?.tema === "claro");
  return (
    <header class="cabecalho">
      <h1>{aba.titulo}</h1>
      <GuiaNoCabecalho loja={loja} aba={aba.chave} />
      <div class="cabecalho-acoes">
        <button
          type="button"
          class="botao-tema"
          title={claro ? "Mudar para o tema escuro" : "Mudar para o tema claro"}
          aria-label={claro ? "Mudar para o tema escuro" : "Mudar para o tema claro"}
          onClick={() => void painel.salvarAgora({ tema: claro ? "escuro" : "claro" })}
        >
          <Icone nome={claro ? "lua" : "sol"} />
        </button>
        <TrocaDeEstilo loja={loja} />
      </div>
    </header>
  );
}
