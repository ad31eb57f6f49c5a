// The current totals and what the users wrote back.
import { estrelas, limpezasPerto, notaDoFeedback } from "./calculos";
import { data, dinheiro, duracao, numero } from "./formatos";
import { Cartao, Secao, Vazio } from "./partes";
import type { Feedback, FeedbackResumo, Resumo } from "./tipos";

export function Agora({ resumo: r }: { resumo: Resumo }) {
  return (
    <Secao titulo="Agora" classe="agora">
      <div class="cartoes">
        <Cartao valor={numero(r.contas)} rotulo="Contas" nota={`+${numero(r.contas_7d)} em 7 dias`} />
        <Cartao valor={numero(r.ativos_7d)} rotulo="Ativos em 7 dias" nota={`${numero(r.ativos_30d)} em 30`} />
        <Cartao
          valor={dinheiro(r.custo_30d_centavos)}
          rotulo="Custo de IA em 30 dias"
          nota={`${duracao(r.segundos_7d)} de fala em 7 dias`}
        />
        <Cartao
          valor={numero(r.limpezas_hoje)}
          rotulo="Limpezas hoje"
          nota={`de ${numero(r.teto_limpezas)} até o texto sair cru`}
          destaque={limpezasPerto(r.limpezas_hoje, r.teto_limpezas)}
        />
      </div>
    </Secao>
  );
}

function Estrelas({ nota }: { nota: number }) {
  const e = estrelas(nota);
  return (
    <span class={e.baixa ? "estrelas alerta-cor" : "estrelas"} aria-label={`${nota} de 5`}>
      {"★".repeat(e.cheias)}
      <span class="estrelas-vazias">{"★".repeat(e.vazias)}</span>
    </span>
  );
}

export function OQueEstaoDizendo({ resumo, feedbacks }: { resumo: FeedbackResumo; feedbacks: readonly Feedback[] }) {
  return (
    <Secao
      titulo="O que estão dizendo"
      classe="feedbacks"
      controle={resumo.media !== null ? <span class="media">{`média ${resumo.media} de 5`}</span> : undefined}
      nota={notaDoFeedback(resumo)}
    >
      {feedbacks.length === 0 ? (
        <Vazio
          titulo="Nada ainda"
          dica="Quando alguém responder, aparece aqui com o e-mail, pra você poder responder de volta."
        />
      ) : (
        <ul class="feedback-lista">
          {feedbacks.map((f, i) => (
            <li class="feedback" key={i}>
              <div class="feedback-topo">
                {f.nota !== null && <Estrelas nota={f.nota} />}
                <span class="feedback-email">{f.email ?? "conta apagada"}</span>
                <span class="feedback-quando">
                  {data(f.criado_em)}
                  {f.versao !== null && ` · ${f.versao}`}
                  {f.de_onde === "convite" && " · pelo convite"}
                </span>
              </div>
              {f.texto !== null && f.texto !== "" && <p class="feedback-texto">{f.texto}</p>}
            </li>
          ))}
        </ul>
      )}
    </Secao>
  );
}
