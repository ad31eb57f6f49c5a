// The step-down alerts and the engine ladder, a disclosure closed at first with one block per kind.
import { TIPOS, alertas, escadaDoTipo } from "./calculos";
import type { Degrau, Motor } from "./tipos";

export function Alertas({ motores }: { motores: readonly Motor[] }) {
  return (
    <>
      {alertas(motores).map((texto) => (
        <p class="alerta" key={texto}>
          <strong>{texto}</strong> Abra a escada aqui embaixo pra ver onde parou.
        </p>
      ))}
    </>
  );
}

export function Escada({ escada }: { escada: readonly Degrau[] }) {
  if (escada.length === 0) return null;
  return (
    <details class="escada">
      <summary>
        <span class="escada-titulo">A escada dos motores</span>
        <span class="escada-dica">fechada de propósito, abre quando precisar</span>
      </summary>
      {TIPOS.map(({ tipo, nome }) => {
        const bloco = escadaDoTipo(escada, tipo);
        if (!bloco) return null;
        return (
          <div class="escada-tipo" data-tipo={tipo} key={tipo}>
            <div class="escada-cabeca">
              <h3>{nome}</h3>
              {bloco.status && <span class={bloco.status.alerta ? "escada-status alerta-cor" : "escada-status"}>{bloco.status.texto}</span>}
            </div>
            <ol class="degraus">
              {bloco.linhas.map((l, i) => (
                <li
                  key={i}
                  class={`degrau${l.atual ? " atual" : ""}${l.cheio ? " cheio" : ""}`}
                  title={l.degrau.nota ?? undefined}
                >
                  <span class="degrau-ordem">{l.degrau.ordem}</span>
                  <span class="degrau-rotulo">{l.degrau.rotulo}</span>
                  <span class="degrau-etiquetas">
                    {l.preco !== null && <span class="etiqueta preco">{l.preco}</span>}
                    {l.atual && <span class="etiqueta aqui">aqui</span>}
                  </span>
                  <span class="barra-degrau">
                    <span class="barra-cheia" style={{ width: `${l.preenchido ?? 0}%` }} />
                  </span>
                  <span class="degrau-contagem">
                    {l.contagem}
                    {l.resto !== null && <span class="degrau-resto"> {l.resto}</span>}
                  </span>
                </li>
              ))}
            </ol>
          </div>
        );
      })}
    </details>
  );
}
