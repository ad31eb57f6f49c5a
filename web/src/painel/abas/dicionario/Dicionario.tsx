// The Dicionário tab: vocabulary packs, the user's own terms, forced corrections and a box to test a phrase.
// Every change sends the whole dictionary (`salvar_dicionario`); the tab reads the dictionary and the packs
// when it opens and again after a synchronisation or a refused save. Main thread.
import { useCallback, useEffect, useState } from "preact/hooks";
import type { TargetedKeyboardEvent } from "preact";
import { chamar, ouvir } from "../../../ponte";
import { conforme, plural } from "../../../plural";
import type { Dicionario as DicionarioGravado } from "../../../comandos.gerado";
import { AvisoDoSalvamento } from "./AvisoDoSalvamento";
import { DICIONARIO_DE_AMOSTRA, PACOTES_DE_AMOSTRA } from "./amostras";
import {
  adicionarCorrecao,
  adicionarTermo,
  alternarPacote,
  lerDicionario,
  lerPacotes,
  notaDoLimite,
  tirarCorrecao,
  tirarTermo,
  type DicionarioDaPagina,
  type Pacote,
} from "./regras";
import { useSalvamento } from "./salvamento";
import "./comum.css";
import "./dicionario.css";

const SEM_DICIONARIO: DicionarioGravado = { termos: [], correcoes: [], pacotes: null };

const aoEnter = (fazer: () => void) => (e: TargetedKeyboardEvent<HTMLInputElement>) => {
  if (e.key === "Enter") {
    e.preventDefault();
    fazer();
  }
};

export function Dicionario() {
  const [dicionario, definirDicionario] = useState<DicionarioDaPagina | null>(null);
  const [pacotes, definirPacotes] = useState<Pacote[]>([]);
  const [termo, definirTermo] = useState("");
  const [nota, definirNota] = useState("");
  const [de, definirDe] = useState("");
  const [para, definirPara] = useState("");
  const [frase, definirFrase] = useState("");
  const [resultado, definirResultado] = useState<string | null>(null);
  const [aberto, definirAberto] = useState<string | null>(null);

  const recarregar = useCallback(
    () =>
      Promise.all([
        chamar("ler_dicionario", import.meta.env.DEV ? DICIONARIO_DE_AMOSTRA : SEM_DICIONARIO).then((v) =>
          definirDicionario(lerDicionario(v)),
        ),
        chamar("ler_pacotes", import.meta.env.DEV ? PACOTES_DE_AMOSTRA : []).then((v) => definirPacotes(lerPacotes(v))),
      ]),
    [],
  );
  useEffect(() => {
    recarregar().catch(() => {});
    return ouvir("vozelo:sincronizou", () => void recarregar().catch(() => {}));
  }, [recarregar]);

  // The default packs (no `pacotes`) go as null, which the program reads the same as an absent key.
  const salvamento = useSalvamento<DicionarioDaPagina>(
    (novo) => chamar("salvar_dicionario", null, { novo: { ...novo, pacotes: novo.pacotes ?? null } }),
    recarregar,
  );
  const salvar = (novo: DicionarioDaPagina) => {
    definirDicionario(novo);
    void salvamento.salvar(novo);
  };

  if (!dicionario) return <section class="aba aba-dicionario" data-aba="dicionario" />;

  const ligados = pacotes.filter((p) => p.ligado).length;
  const limite = notaDoLimite(dicionario, pacotes);

  const incluirTermo = () => {
    const r = adicionarTermo(termo, dicionario, pacotes);
    if (r.tipo === "nada") return;
    definirTermo("");
    if (r.tipo === "nota") {
      definirNota(r.nota);
      return;
    }
    definirNota("");
    salvar(r.dicionario);
  };

  const incluirCorrecao = () => {
    const novo = adicionarCorrecao(de, para, dicionario);
    if (!novo) return;
    salvar(novo);
    definirDe("");
    definirPara("");
  };

  const testar = () => {
    if (!frase.trim()) return;
    chamar("testar_texto", frase, { frase }).then(definirResultado, () => {});
  };

  return (
    <section class="aba aba-dicionario" data-aba="dicionario">
      <AvisoDoSalvamento estado={salvamento.estado} />

      <div class="secao" data-guia="dic-pacotes">
        <div class="secao-cabeca">
          <h2>O que o Vozelo já sabe</h2>
          <span class="contador">
            {ligados} de {pacotes.length}
          </span>
        </div>
        <p class="secao-nota">
          Listas prontas que viajam junto com o seu áudio, sem você cadastrar nada. Ligue as que combinam com o seu
          trabalho.
        </p>
        <ul class="pacotes">
          {pacotes.map((p) => (
            <li key={p.id} class="pacote">
              <div class="pacote-linha">
                <label class="interruptor">
                  <input
                    type="checkbox"
                    checked={p.ligado}
                    onChange={() => {
                      const r = alternarPacote(pacotes, p.id, dicionario);
                      definirPacotes(r.pacotes);
                      salvar(r.dicionario);
                    }}
                  />
                  <span class="trilho" aria-hidden="true" />
                  <span class="nome-do-pacote">{p.nome}</span>
                </label>
                <button
                  type="button"
                  class="botao-texto"
                  aria-expanded={aberto === p.id}
                  onClick={() => definirAberto(aberto === p.id ? null : p.id)}
                >
                  {aberto === p.id ? "esconder" : `ver ${conforme(p.termos.length, "a", "as")} ${plural(p.termos.length, "palavra", "palavras")}`}
                </button>
              </div>
              <p class="pacote-sobre">{p.sobre}</p>
              {aberto === p.id && (
                <div class="chips">
                  {p.termos.map((t) => (
                    <span key={t} class="chip so-leitura">
                      {t}
                    </span>
                  ))}
                </div>
              )}
            </li>
          ))}
        </ul>
        {limite && <p class="nota-do-limite">{limite}</p>}
      </div>

      <div class="secao" data-guia="dic-termos">
        <div class="secao-cabeca">
          <h2>Termos</h2>
          <span class="contador">{dicionario.termos.length}</span>
        </div>
        <p class="secao-nota">
          O que é só seu: seu nome, sua marca, seus clientes, o apelido do projeto. Soma ao que já vem nos pacotes aí
          de cima, e entra na frente deles.
        </p>
        <div class="linha-de-entrada">
          <input
            class="campo-da-aba"
            value={termo}
            placeholder="Ex: Ana Paula, Acme, Projeto Aurora"
            onInput={(e) => definirTermo(e.currentTarget.value)}
            onKeyDown={aoEnter(incluirTermo)}
          />
          <button type="button" class="botao primario" onClick={incluirTermo}>
            Adicionar
          </button>
        </div>
        {nota && <p class="nota-do-termo">{nota}</p>}
        {dicionario.termos.length ? (
          <div class="chips">
            {dicionario.termos.map((t, i) => (
              <span key={`${i}-${t}`} class="chip">
                <span class="chip-texto">{t}</span>
                <button
                  type="button"
                  class="chip-tirar"
                  title={`Tirar ${t}`}
                  aria-label={`Tirar ${t}`}
                  onClick={() => salvar(tirarTermo(dicionario, i))}
                >
                  ×
                </button>
              </span>
            ))}
          </div>
        ) : (
          <div class="vazio">
            <strong>Sem termos ainda</strong>
            <p>
              Começa pelo que só você fala: o seu nome, o da sua marca, o dos seus clientes. Os apps famosos os pacotes
              de cima já cobrem.
            </p>
          </div>
        )}
      </div>

      <div class="secao" data-guia="dic-correcoes">
        <div class="secao-cabeca">
          <h2>Correções</h2>
          <span class="contador">{dicionario.correcoes.length}</span>
        </div>
        <p class="secao-nota">
          Pro erro que insiste mesmo com o termo lá em cima. Aqui a troca é na marra: o que entra nesta lista não
          escapa.
        </p>
        <div class="linha-de-entrada">
          <input
            class="campo-da-aba"
            value={de}
            placeholder="o que sai errado"
            onInput={(e) => definirDe(e.currentTarget.value)}
            onKeyDown={aoEnter(incluirCorrecao)}
          />
          <span class="vira">vira</span>
          <input
            class="campo-da-aba"
            value={para}
            placeholder="o certo"
            onInput={(e) => definirPara(e.currentTarget.value)}
            onKeyDown={aoEnter(incluirCorrecao)}
          />
          <button type="button" class="botao primario" onClick={incluirCorrecao}>
            Adicionar
          </button>
        </div>
        {dicionario.correcoes.length ? (
          <ul class="correcoes">
            {dicionario.correcoes.map((c, i) => (
              <li key={i} class="correcao">
                <span class="de">{c.de}</span>
                <span class="vira">vira</span>
                <span class="para">{c.para}</span>
                <button
                  type="button"
                  class="botao-tirar"
                  title="Remover"
                  aria-label="Remover"
                  onClick={() => salvar(tirarCorrecao(dicionario, i))}
                >
                  ×
                </button>
              </li>
            ))}
          </ul>
        ) : (
          <div class="vazio">
            <strong>Nenhuma correção</strong>
            <p>Exemplo: "cloud code" vira "Claude Code".</p>
          </div>
        )}
      </div>

      <div class="secao" data-guia="dic-testar">
        <div class="secao-cabeca">
          <h2>Testar uma frase</h2>
        </div>
        <p class="secao-nota">Vê o que as correções e os atalhos fariam com um texto, sem gastar um ditado.</p>
        <div class="linha-de-entrada">
          <input
            class="campo-da-aba"
            value={frase}
            placeholder="Digite como o ditado costuma sair errado"
            onInput={(e) => definirFrase(e.currentTarget.value)}
            onKeyDown={aoEnter(testar)}
          />
          <button type="button" class="botao" onClick={testar}>
            Testar
          </button>
        </div>
        {resultado !== null && <p class="resultado-do-teste">{resultado}</p>}
      </div>
    </section>
  );
}
