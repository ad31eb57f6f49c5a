// The banner that offers to keep a rule learned from a correction in the current mode: "Guardar" stores it
// with `aprender_regra` and reads the styles again; "Dessa vez não" drops it. The rule is outside text
// (it comes from the server), so it is shown as text.
import { useState } from "preact/hooks";
import { useLoja } from "../loja";
import { textoDoErro } from "./controle";
import { usePainel } from "./contexto";
import type { LojaDoPainel } from "./estado";

export function PropostaDeRegra({ loja }: { loja: LojaDoPainel }) {
  const painel = usePainel();
  const proposta = useLoja(loja, (e) => e.propostaDeRegra);
  const estilos = useLoja(loja, (e) => e.estilos);
  const [ocupado, definirOcupado] = useState(false);
  const [erro, definirErro] = useState("");
  if (!proposta) return null;
  const estilo = estilos.find((e) => e.id === proposta.modo);
  const nome = typeof estilo?.nome === "string" ? estilo.nome : proposta.modo;
  const guardar = async () => {
    definirOcupado(true);
    definirErro("");
    try {
      await painel.chamar("aprender_regra", { modo: proposta.modo, regra: proposta.regra });
      await painel.recarregar("estilos");
      loja.definir({ propostaDeRegra: null });
    } catch (e) {
      definirErro(textoDoErro(e));
    } finally {
      definirOcupado(false);
    }
  };
  return (
    <div class="banner proposta-de-regra" role="status">
      <p class="banner-titulo">Aprendi isso com a sua correção:</p>
      <p class="regra">{proposta.regra}</p>
      <p>
        Guardo essa regra no modo <b>{nome}</b>? Ela passa a valer nos próximos ditados desse modo, e você apaga
        quando quiser na tela de Estilos.
      </p>
      {erro && <p class="erro">{erro}</p>}
      <div class="banner-acoes">
        <button type="button" class="botao primario" disabled={ocupado} onClick={guardar}>
          Guardar
        </button>
        <button type="button" class="botao" onClick={() => loja.definir({ propostaDeRegra: null })}>
          Dessa vez não
        </button>
      </div>
    </div>
  );
}
