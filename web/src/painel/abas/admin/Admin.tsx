// The administrator's tab: the service's dashboard from one `admin_painel` call. It keeps the window of days
// and the search; each change makes a new call whose reply supersedes every earlier one (carregador.ts), and
// a failed call replaces the whole tab with its message. It only reads: nothing here writes anything.
// Leaving the tab unmounts it, which drops its state and any reply still on its way.
import { useEffect, useRef, useState } from "preact/hooks";
import { chamar, dentroDoPrograma } from "../../../ponte";
import { Agora, OQueEstaoDizendo } from "./Agora";
import { amostraDeDemo, PAINEL_VAZIO } from "./amostra";
import { criarCarregador, type Buscar, type Carregador, type EstadoDoCarregamento, type Filtros } from "./carregador";
import { Alertas, Escada } from "./Escada";
import { Funil } from "./Funil";
import { Pessoas, UsoPorDia } from "./Uso";
import { CelularOuComputador, DeOndeVem, DiaADia, PorPeca } from "./Visitas";
import "./admin.css";

const JANELAS: readonly Filtros["dias"][] = [7, 30, 90];

// Administrator accounts are always counted too; the tab offers no control for it.
const INCLUIR_ADMINS = true;

export const buscarPainel: Buscar = async ({ dias, busca }) => {
  const amostra = dentroDoPrograma() ? PAINEL_VAZIO : await amostraDeDemo();
  return chamar("admin_painel", amostra, {
    incluir: INCLUIR_ADMINS,
    dias,
    busca: busca === "" ? null : busca,
  });
};

const agoraMesmo = () => new Date();

// The tab as the panel mounts it.
export function Admin() {
  return <AbaAdmin buscar={buscarPainel} relogio={agoraMesmo} />;
}

// The title stands in for the panel header's, which the frame does not draw yet.
// The tab with its road to the dashboard and its clock given, so a test can hand in its own.
export function AbaAdmin({ buscar, relogio }: { buscar: Buscar; relogio: () => Date }) {
  const [carga, definirCarga] = useState<EstadoDoCarregamento>({ resposta: null, erro: "", carregando: true });
  const [dias, definirDias] = useState<Filtros["dias"]>(30);
  const [digitada, definirDigitada] = useState("");
  const [aplicada, definirAplicada] = useState("");
  const carregador = useRef<Carregador | null>(null);
  if (carregador.current === null) carregador.current = criarCarregador(buscar, definirCarga);

  useEffect(() => () => carregador.current?.encerrar(), []);
  useEffect(() => carregador.current?.pedir({ dias, busca: aplicada }), [dias, aplicada]);

  const aplicarBusca = () => {
    const t = digitada.trim();
    if (t !== aplicada) definirAplicada(t);
  };

  if (carga.erro !== "") {
    return (
      <section class="aba admin" data-aba="admin">
        <p class="entrar-erro">{carga.erro}</p>
      </section>
    );
  }
  const r = carga.resposta;
  if (r === null)
    return (
      <section class="aba admin" data-aba="admin" />
    );
  const agora = relogio();

  return (
    <section class="aba admin" data-aba="admin">
      <div class="filtros">
        {JANELAS.map((n) => (
          <button
            type="button"
            key={n}
            class={n === dias ? "janela ativa" : "janela"}
            aria-pressed={n === dias}
            onClick={() => {
              if (n !== dias) definirDias(n);
            }}
          >
            {`${n} dias`}
          </button>
        ))}
        {carga.carregando && <span class="atualizando">atualizando</span>}
      </div>
      <Alertas motores={r.motores} />
      <Escada escada={r.escada} />
      <Agora resumo={r.resumo} />
      <OQueEstaoDizendo resumo={r.feedback_resumo} feedbacks={r.feedbacks} />
      <Funil funil={r.funil} dias={dias} agora={agora.getTime()} />
      <DiaADia dias={r.dias} />
      <DeOndeVem canais={r.canais} />
      <PorPeca conteudos={r.conteudos} />
      <CelularOuComputador dispositivos={r.dispositivos} />
      <UsoPorDia uso={r.uso} />
      <Pessoas usuarios={r.usuarios} digitada={digitada} aoDigitar={definirDigitada} aoAplicar={aplicarBusca} agora={agora} />
    </section>
  );
}
