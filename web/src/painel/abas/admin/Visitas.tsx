// Visitors by day, channels, tagged links and devices: where the landing page's visitors come from and what
// they did.
import { aparelhos, colunasDosDias, parte } from "./calculos";
import { numero } from "./formatos";
import { Cartao, Secao, Vazio } from "./partes";
import type { Canal, Conteudo, DiaFunil, Dispositivo } from "./tipos";
import { nomeDoSistema } from "../../sistema";

export function DiaADia({ dias }: { dias: readonly DiaFunil[] }) {
  return (
    <Secao
      titulo="Dia a dia"
      classe="dia-a-dia"
      nota="Visitantes da landing por dia, e o que aconteceu com eles. Cruze com o que você publicou: vídeo de pouca view que move esta barra vale mais que vídeo de muita view que não move."
    >
      {dias.length === 0 ? (
        <Vazio titulo="Sem visitas ainda" dica="Assim que alguém abrir a landing, os dias aparecem aqui." />
      ) : (
        <>
          <div class="colunas">
            {colunasDosDias(dias).map((c) => (
              <div class="coluna-dia" key={c.chave} title={c.dica}>
                <div class="coluna-espaco">
                  <div class={c.altura === 0 ? "coluna zero" : "coluna"} style={{ height: `${c.altura}%` }}>
                    <div class="coluna-baixaram" style={{ height: `${c.baixaram}%` }} />
                  </div>
                </div>
                <div class="coluna-numero">{c.numero}</div>
                <div class="coluna-dia-do-mes">{c.diaDoMes}</div>
              </div>
            ))}
          </div>
          <div class="legenda">
            <span>
              <span class="quadrado cheio" /> clicou em baixar
            </span>
            <span>
              <span class="quadrado" /> so visitou
            </span>
          </div>
        </>
      )}
    </Secao>
  );
}

const comParte = (n: number, de: number) => {
  const p = parte(n, de);
  return (
    <>
      {numero(n)}
      {p !== null && <span class="parte"> {p}</span>}
    </>
  );
};

export function DeOndeVem({ canais }: { canais: readonly Canal[] }) {
  return (
    <Secao
      titulo="De onde vem"
      classe="canais"
      nota={
        'Visita, engajamento e download saem da landing. Conta sai do app. "direto" é quem chegou por link sem carimbo nenhum: um "direto" grande aponta pros links, não pra um canal.'
      }
    >
      {canais.length === 0 ? (
        <Vazio
          titulo="Nenhuma origem registrada ainda"
          dica="Assim que a landing receber o primeiro link com utm_source, os canais aparecem aqui."
        />
      ) : (
        <table class="tabela">
          <thead>
            <tr>
              <th>Canal</th>
              <th>Visitantes</th>
              <th>Engajou</th>
              <th>Clicou em baixar</th>
              <th>No computador</th>
              <th>Contas</th>
              <th>Ativaram</th>
            </tr>
          </thead>
          <tbody>
            {canais.map((c, i) => (
              <tr key={`${i}:${c.canal}`}>
                <td>{c.canal}</td>
                <td>{numero(c.visitantes)}</td>
                <td>{comParte(c.engajaram, c.visitantes)}</td>
                <td>{comParte(c.baixaram, c.visitantes)}</td>
                <td>{numero(c.no_computador)}</td>
                <td>{numero(c.contas)}</td>
                <td>{numero(c.ativaram)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </Secao>
  );
}

export function PorPeca({ conteudos }: { conteudos: readonly Conteudo[] }) {
  return (
    <Secao
      titulo="Por peça"
      classe="conteudos"
      nota={'O que cada link carimbado trouxe (utm_content). Link sem carimbo cai em "(sem carimbo)", e aí não dá pra saber de que post veio.'}
    >
      {conteudos.length === 0 ? (
        <Vazio
          titulo="Nenhum link carimbado ainda"
          dica="Ponha ?utm_source=ig&utm_content=nome-do-post nos links e cada peça passa a ter linha própria aqui."
        />
      ) : (
        <table class="tabela">
          <thead>
            <tr>
              <th>Peça</th>
              <th>Canal</th>
              <th>Visitantes</th>
              <th>Engajou</th>
              <th>Clicou em baixar</th>
              <th>Virou</th>
            </tr>
          </thead>
          <tbody>
            {conteudos.map((c) => (
              <tr key={JSON.stringify([c.canal, c.conteudo, c.campanha])}>
                <td>{c.conteudo}</td>
                <td>{c.canal}</td>
                <td>{numero(c.visitantes)}</td>
                <td>{numero(c.engajaram)}</td>
                <td>{numero(c.baixaram)}</td>
                <td>{parte(c.baixaram, c.visitantes) ?? "-"}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </Secao>
  );
}

export function CelularOuComputador({ dispositivos }: { dispositivos: readonly Dispositivo[] }) {
  const a = aparelhos(dispositivos);
  return (
    <Secao
      titulo="Celular ou computador"
      classe="aparelhos"
      nota={`O Vozelo é um programa de ${nomeDoSistema()}. Quem chega pelo celular não instala, então essa fatia não é perda de conversão: é fila do app de celular.`}
    >
      {dispositivos.length === 0 ? (
        <Vazio
          titulo="Nenhuma visita medida no período"
          dica="A landing passou a gravar o aparelho em 07/09/2026. Visita anterior a isso aparece como não medida."
        />
      ) : (
        <>
          <div class="cartoes">
            <Cartao valor={a.fatia} rotulo="Das visitas vêm do celular" nota={a.notaDaFatia} />
            <Cartao
              valor={numero(a.downloadsNoCelular)}
              rotulo="Tocaram em Baixar pelo celular"
              nota="Cada um desses queria o produto e não tinha como instalar"
              destaque={a.downloadsNoCelular > 0}
            />
          </div>
          <table class="tabela">
            <thead>
              <tr>
                <th>Aparelho</th>
                <th>Sessões</th>
                <th>Visitas</th>
                <th>Tocaram em Baixar</th>
                <th>Taxa</th>
              </tr>
            </thead>
            <tbody>
              {a.linhas.map((l, i) => (
                <tr key={`${i}:${l.dispositivo.dispositivo}`}>
                  <td>{l.nome}</td>
                  <td>{numero(l.dispositivo.sessoes)}</td>
                  <td>{numero(l.dispositivo.visitas)}</td>
                  <td>{numero(l.dispositivo.downloads)}</td>
                  <td>{l.taxa}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </>
      )}
    </Secao>
  );
}
