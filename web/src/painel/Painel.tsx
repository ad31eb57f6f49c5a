// The main panel page's frame: picks the screen on every render (opening animation, sign-in, onboarding or
// the panel) and, for the panel, lays out the side bar, the header, the banners, the current tab and the
// settings modal, with the guidance's slots where it belongs; the files that could not be read are said
// over every screen.
import { useState } from "preact/hooks";
import { useLoja } from "../loja";
import { ABAS } from "./abas";
import { Abertura } from "./Abertura";
import { ArquivosRetidos } from "./ArquivosRetidos";
import { ModalDeAjustes } from "./ajustes/ModalDeAjustes";
import { Cabecalho } from "./Cabecalho";
import { ContextoDoPainel } from "./contexto";
import type { ControleDoPainel } from "./controle";
import { Entrada } from "./entrada/Entrada";
import { GuiaNosBanners, GuiaPorCima, Onboarding } from "./guia";
import { escolherTela } from "./inicio";
import { Lateral } from "./Lateral";
import { PropostaDeRegra } from "./PropostaDeRegra";

function Conteudo({ painel }: { painel: ControleDoPainel }) {
  const { loja } = painel;
  const aba = useLoja(loja, (e) => e.aba);
  const administrador = useLoja(loja, (e) => e.administrador);
  const erroDeAjustes = useLoja(loja, (e) => e.erroDeAjustes);
  const ajustes = useLoja(loja, (e) => e.ajustes);
  const visiveis = ABAS.filter((a) => a.grupo !== null || administrador);
  const atual = visiveis.find((a) => a.chave === aba) ?? visiveis[0]!;
  return (
    <div class="painel">
      <Lateral loja={loja} />
      <main class="conteudo">
        <Cabecalho loja={loja} aba={atual} />
        <div class="banners">
          <ArquivosRetidos loja={loja} />
          {erroDeAjustes && !ajustes && (
            <div class="banner erro-de-ajustes" role="alert">
              <p>Não salvei o ajuste: {erroDeAjustes}</p>
              <button type="button" class="botao" onClick={() => loja.definir({ erroDeAjustes: null })}>
                Entendi
              </button>
            </div>
          )}
          <GuiaNosBanners loja={loja}>
            <PropostaDeRegra loja={loja} />
          </GuiaNosBanners>
        </div>
        <atual.Componente key={atual.chave} loja={loja} />
      </main>
      {ajustes && <ModalDeAjustes loja={loja} />}
      <GuiaPorCima loja={loja} />
    </div>
  );
}

export function Painel({ painel }: { painel: ControleDoPainel }) {
  const { loja } = painel;
  const config = useLoja(loja, (e) => e.config);
  const conta = useLoja(loja, (e) => e.conta);
  const [aberturaRodando, definirAberturaRodando] = useState(true);
  const { tela, cortarAbertura } = escolherTela(config, conta, aberturaRodando);
  const abertura = aberturaRodando && (
    <Abertura cortada={cortarAbertura} aoTerminar={() => definirAberturaRodando(false)} />
  );
  let corpo = null;
  if (tela === "entrada") corpo = <Entrada loja={loja} />;
  else if (tela === "onboarding" && Onboarding) corpo = <Onboarding loja={loja} />;
  else if (tela === "painel" || tela === "onboarding") corpo = <Conteudo painel={painel} />;
  return (
    <ContextoDoPainel.Provider value={painel}>
      {corpo}
      {tela !== "painel" && !aberturaRodando && <ArquivosRetidos loja={loja} solto />}
      {abertura}
    </ContextoDoPainel.Provider>
  );
}
