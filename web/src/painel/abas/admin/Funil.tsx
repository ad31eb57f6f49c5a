// The funnel from the landing page into the app, one row per step in the order received.
import { linhasDoFunil } from "./calculos";
import { data, numero } from "./formatos";
import { Secao } from "./partes";
import type { Etapa } from "./tipos";

export function Funil({ funil, dias, agora }: { funil: readonly Etapa[]; dias: number; agora: number }) {
  const { linhas } = linhasDoFunil(funil, agora, data);
  return (
    <Secao
      titulo="Funil"
      classe="funil"
      nota={`Os últimos ${dias} dias. A primeira metade conta VISITA (quem chega é anônimo); a segunda conta CONTA. A passagem da landing pro app é ordem de grandeza, não razão exata.`}
    >
      <ol class="funil-lista">
        {linhas.map((l, i) => (
          <li key={i} class="funil-item">
            {l.divisor && <div class="funil-divisor">daqui pra baixo, quem já instalou</div>}
            <div class="funil-linha">
              <span class="funil-etapa">
                {l.etapa.etapa}
                {l.marca !== null && <span class="etiqueta">{l.marca}</span>}
              </span>
              <span class="funil-numeros">
                <span class="funil-n">{numero(l.etapa.n)}</span>
                {l.doAnterior && (
                  <span class="funil-parte" title={l.doAnterior.dica}>
                    {l.doAnterior.texto}
                  </span>
                )}
              </span>
            </div>
            <div class="funil-trilho">
              <div class={l.app ? "funil-barra app" : "funil-barra"} style={{ width: `${l.largura}%` }} />
            </div>
          </li>
        ))}
      </ol>
    </Secao>
  );
}
