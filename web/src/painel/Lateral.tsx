// The side bar: the mark with its speech bubble, the tab groups, and the footer with the dictation state,
// the weekly quota box, the guidance's update chip, "Ajustes" and the version.
import { useEffect, useRef, useState } from "preact/hooks";
import { useLoja } from "../loja";
import { ABAS, type Aba } from "./abas";
import { caixaDaCota } from "./cota";
import type { LojaDoPainel } from "./estado";
import { GuiaNaLateral } from "./guia";
import { Icone } from "./Icone";
import { outraFrase } from "./inicio";
import { Marca, NomeDoProduto } from "./Marca";
import { Teclas } from "./Teclas";

const GRUPOS = ["Escrever", "Ajustar", "Acompanhar"] as const;
const BOLHA_MS = 2000;
// "Ouvindo" only while the microphone records; the other states in the stage's own words.
const PALAVRA_DO_ESTADO: Record<string, string> = {
  ocioso: "Pronto",
  gravando: "Ouvindo",
  transcrevendo: "Transcrevendo",
  colando: "Colando",
  erro: "Deu ruim",
};

function MarcaComBolha() {
  const [frase, definirFrase] = useState<string | null>(null);
  const ultima = useRef<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);
  const clicar = () => {
    const f = outraFrase(ultima.current);
    ultima.current = f;
    definirFrase(f);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => definirFrase(null), BOLHA_MS);
  };
  return (
    <button type="button" class="marca-da-lateral" onClick={clicar}>
      <Marca animada={frase !== null} />
      <NomeDoProduto />
      {frase && (
        <span class="bolha" role="status">
          {frase}
        </span>
      )}
    </button>
  );
}

function CaixaDaCota({ loja }: { loja: LojaDoPainel }) {
  const conta = useLoja(loja, (e) => e.conta);
  useLoja(loja, (e) => e.minuto);
  if (!conta?.entrou || !conta.cota) return null;
  const c = caixaDaCota(conta.cota, Date.now());
  return (
    <div class={c.perto ? "cota perto" : "cota"}>
      <div class="cota-rotulo">Esta semana</div>
      <div class="cota-conta">
        <b>{c.usadas}</b>
        {c.resto}
      </div>
      {c.fracao !== null && (
        <div class="cota-barra">
          <div class="cota-enchimento" style={{ width: `${c.fracao * 100}%` }} />
        </div>
      )}
      {c.renova && <div class="cota-renova">{c.renova}</div>}
      {c.aviso && <div class="cota-aviso">{c.aviso}</div>}
    </div>
  );
}

export function Lateral({ loja }: { loja: LojaDoPainel }) {
  const aba = useLoja(loja, (e) => e.aba);
  const administrador = useLoja(loja, (e) => e.administrador);
  const foto = useLoja(loja, (e) => e.foto);
  const estado = useLoja(loja, (e) => e.estado);
  const atalho = useLoja(loja, (e) => e.config?.atalho ?? "");
  const versao = useLoja(loja, (e) => e.versao);
  const item = (a: Aba) => (
    <li key={a.chave}>
      <button
        type="button"
        class="item-da-aba"
        data-aba={a.chave}
        aria-current={a.chave === aba ? "page" : undefined}
        onClick={() => loja.definir({ aba: a.chave })}
      >
        {a.chave === "perfil" && foto ? <img class="foto-no-item" src={foto} alt="" /> : <Icone nome={a.chave} />}
        <span>{a.titulo}</span>
      </button>
    </li>
  );
  return (
    <nav class="lateral">
      <MarcaComBolha />
      {GRUPOS.map((g) => (
        <section class="grupo" key={g}>
          <h2>{g}</h2>
          <ul>{ABAS.filter((a) => a.grupo === g).map(item)}</ul>
        </section>
      ))}
      {administrador && (
        <section class="grupo lateral-grupo solto">
          <ul>{ABAS.filter((a) => a.grupo === null).map(item)}</ul>
        </section>
      )}
      <footer class="rodape-da-lateral">
        <div class={`linha-de-estado estado-${estado}`}>
          <span class="ponto" />
          <span>{PALAVRA_DO_ESTADO[estado] ?? "Pronto"}</span>
          <Teclas combo={atalho} />
        </div>
        <CaixaDaCota loja={loja} />
        <GuiaNaLateral loja={loja} />
        <button type="button" class="botao-ajustes" onClick={() => loja.definir({ ajustes: "geral" })}>
          <Icone nome="ajustes" />
          <span>Ajustes</span>
        </button>
        {versao && (
          <button
            type="button"
            class="botao-versao"
            title="Ver tudo que mudou no app"
            onClick={() => loja.definir({ novidades: "todas" })}
          >
            Versão {versao}
          </button>
        )}
      </footer>
    </nav>
  );
}
