// The release-notes dialog over the panel: runs the release-notes step (novidades.ts) on the settings and
// version the store holds, and on the side bar's "Versão" (the store's `novidades: "todas"`, taken back to
// null once handed over). A failed fetch reads as an empty list. Main thread only.
import { useEffect, useRef, useState } from "preact/hooks";
import { useLoja } from "../../loja";
import { usePainel } from "../contexto";
import { useModal } from "../modais";
import {
  dataDaNota,
  estadoInicialDasNovidades,
  notaDaVersao,
  paragrafos,
  passoDasNovidades,
  TEXTO_SEM_LISTA,
  type EfeitoDasNovidades,
  type EstadoDasNovidades,
  type EventoDasNovidades,
  type Nota,
} from "./novidades";

// Only well-formed entries of the program's answer.
const notasValidas = (lista: unknown): Nota[] =>
  Array.isArray(lista)
    ? lista.filter(
        (n): n is Nota =>
          typeof n === "object" && n !== null && typeof n.versao === "string" && typeof n.texto === "string",
      ).map((n) => ({ versao: n.versao, data: typeof n.data === "string" ? n.data : "", texto: n.texto }))
    : [];

export function DialogoDasNovidades() {
  const painel = usePainel();
  const { loja } = painel;
  const versao = useLoja(loja, (e) => e.versao);
  const config = useLoja(loja, (e) => e.config);
  const pedidoDaLateral = useLoja(loja, (e) => e.novidades);
  const estado = useRef(estadoInicialDasNovidades());
  const [, redesenhar] = useState(0);
  const vivo = useRef(true);

  const enviar = useRef((_: EventoDasNovidades) => {});
  enviar.current = (ev) => {
    if (!vivo.current) return;
    const r = passoDasNovidades(estado.current, ev);
    const mudou = r.estado !== estado.current;
    estado.current = r.estado;
    if (mudou) redesenhar((n) => n + 1);
    for (const ef of r.efeitos) executar(ef);
  };
  const executar = (ef: EfeitoDasNovidades) => {
    if (ef.tipo === "salvar") {
      void painel.salvarAgora(ef.campos);
      return;
    }
    painel.chamar("novidades").then(
      (lista) => enviar.current({ tipo: "resposta", pedido: ef.pedido, lista: notasValidas(lista) }),
      () => enviar.current({ tipo: "resposta", pedido: ef.pedido, lista: [] }),
    );
  };

  useEffect(() => {
    vivo.current = true;
    return () => {
      vivo.current = false;
    };
  }, []);

  const notaVista = config?.nota_vista ?? "";
  const onboardingVisto = config?.onboarding_visto ?? false;
  useEffect(() => {
    enviar.current({
      tipo: "condicoes",
      condicoes: { versao, configCarregada: config !== null, notaVista, onboardingVisto },
    });
  }, [versao, config !== null, notaVista, onboardingVisto]);

  useEffect(() => {
    if (pedidoDaLateral === null) return;
    loja.definir({ novidades: null });
    enviar.current({ tipo: "abrir_completa" });
  }, [pedidoDaLateral]);

  const e = estado.current;
  if (e.modo === "nenhum") return null;
  return <Dialogo e={e} enviar={(ev) => enviar.current(ev)} />;
}

// The dialog itself, mounted only while it shows, so it holds the keyboard only then.
function Dialogo({ e, enviar }: { e: EstadoDasNovidades; enviar: (ev: EventoDasNovidades) => void }) {
  const fechar = () => enviar({ tipo: "fechar" });
  const dialogo = useModal(fechar);
  const nova = e.modo === "nova" ? notaDaVersao(e) : undefined;

  return (
    <div class="veu-do-modal veu-das-novidades" onClick={(ev) => ev.target === ev.currentTarget && fechar()}>
      <div class="dialogo-das-novidades" role="dialog" aria-modal="true" tabIndex={-1} ref={dialogo}>
        <button type="button" class="fechar-das-novidades" aria-label="Fechar" onClick={fechar}>
          ×
        </button>
        {e.modo === "nova" && nova ? (
          <>
            <span class="selo-das-novidades">Atualizado</span>
            <h2>O que mudou na {nova.versao}</h2>
            {paragrafos(nova.texto).map((p) => (
              <p>{p}</p>
            ))}
            <div class="acoes-das-novidades">
              {(e.lista?.length ?? 0) > 1 && (
                <button type="button" class="botao" onClick={() => enviar({ tipo: "ver_antes" })}>
                  Ver o que mudou antes
                </button>
              )}
              <button type="button" class="botao primario" onClick={fechar}>
                Entendi
              </button>
            </div>
          </>
        ) : (
          <>
            <span class="selo-das-novidades">Novidades</span>
            <h2>Tudo que mudou no app</h2>
            {e.lista === null ? null : e.lista.length === 0 ? (
              <p class="dica">{TEXTO_SEM_LISTA}</p>
            ) : (
              <div class="lista-das-novidades">
                {e.lista.map((n) => (
                  <section class="entrada-das-novidades">
                    <div class="cabeca-da-entrada">
                      <b>{n.versao}</b>
                      <span class="dica">{dataDaNota(n.data)}</span>
                      {n.versao === e.versao && <span class="a-sua">a sua</span>}
                    </div>
                    {paragrafos(n.texto).map((p) => (
                      <p>{p}</p>
                    ))}
                  </section>
                ))}
              </div>
            )}
            <div class="acoes-das-novidades">
              <button type="button" class="botao primario" onClick={fechar}>
                Fechar
              </button>
            </div>
          </>
        )}
      </div>
    </div>
  );
}
