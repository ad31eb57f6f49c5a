// The guidance's banners between the header and the tab: the automatic-mode suggestion, the notice of a
// manual mode choice and the invites (feedback, then the social profile). Each invite's flag is stored at
// once when it is closed, so it never comes back after a restart.
import { useLoja } from "../../loja";
import { Feedback } from "../ajustes/Feedback";
import { usePainel } from "../contexto";
import { PERFIL_SOCIAL } from "../enderecos";
import type { LojaDoPainel } from "../estado";
import { conviteDaVez } from "./convites";

export function SugestaoAutomatica({ loja }: { loja: LojaDoPainel }) {
  const painel = usePainel();
  const mostrar = useLoja(loja, (e) => e.sugestaoAutomatica);
  if (!mostrar) return null;
  const esconder = () => loja.definir({ sugestaoAutomatica: false });
  return (
    <div class="banner sugestao-automatica" role="status">
      <p class="banner-titulo">Quer que eu escolha o modo sozinho?</p>
      <p>
        Vi você ditando em lugares diferentes. Posso usar Prompt de IA no editor, WhatsApp na conversa e E-mail no
        Gmail, sem você trocar nada. Em app que eu não conheço, o seu modo continua valendo.
      </p>
      <div class="banner-acoes">
        <button
          type="button"
          class="botao primario"
          onClick={() => {
            esconder();
            void painel.salvarAgora({ modo_automatico: true });
          }}
        >
          Pode escolher
        </button>
        <button type="button" class="botao" onClick={esconder}>
          Agora não
        </button>
      </div>
    </div>
  );
}

export function AvisoDeExcecao({ loja }: { loja: LojaDoPainel }) {
  const mostrar = useLoja(loja, (e) => e.excecaoAutomatica);
  if (!mostrar) return null;
  return (
    <div class="banner excecao-automatica" role="status">
      <p class="banner-titulo">Vou usar esse modo aqui, agora.</p>
      <p>
        A sua escolha vale enquanto você estiver nesse app. Quando você trocar de programa, ou de site no navegador,
        eu volto a escolher sozinho.
      </p>
      <div class="banner-acoes">
        <button type="button" class="botao" onClick={() => loja.definir({ excecaoAutomatica: false })}>
          Entendi
        </button>
      </div>
    </div>
  );
}

const NOME_DO_PERFIL = "@" + new URL(PERFIL_SOCIAL).pathname.replace(/\//g, "");

export function Convites({ loja }: { loja: LojaDoPainel }) {
  const painel = usePainel();
  const aba = useLoja(loja, (e) => e.aba);
  const entrou = useLoja(loja, (e) => e.conta?.entrou === true);
  const config = useLoja(loja, (e) => e.config);
  const ditados = useLoja(loja, (e) => e.estatisticas?.ditados ?? 0);
  if (aba !== "ditado" || !entrou || !config) return null;
  const convite = conviteDaVez(config, ditados);
  if (convite === "feedback") {
    return (
      <div class="banner convite convite-feedback">
        <p class="banner-titulo">Como está indo com o Vozelo?</p>
        <p>
          Quem faz o Vozelo é uma pessoa só, e o que entra de conserto na próxima versão sai do que vocês contam.{" "}
          <b>Dois minutos seus valem semanas do meu trabalho no lugar certo.</b>
        </p>
        <Feedback deOnde="convite" aoFechar={() => void painel.salvarAgora({ convite_feedback_visto: true })} />
      </div>
    );
  }
  if (convite === "social") {
    const fechar = () => void painel.salvarAgora({ convite_instagram_visto: true });
    return (
      <div class="banner convite convite-social">
        <p class="banner-titulo">Já segue a gente no Instagram?</p>
        <p>É por lá que aparecem as novidades, os truques de ditado e os bastidores. Segue o perfil do Vozelo?</p>
        <div class="banner-acoes">
          <button
            type="button"
            class="botao primario"
            onClick={() => {
              painel.chamar("abrir_url", { url: PERFIL_SOCIAL }).catch(() => {});
              fechar();
            }}
          >
            Seguir {NOME_DO_PERFIL}
          </button>
          <button type="button" class="botao" onClick={fechar}>
            Já sigo
          </button>
          <button type="button" class="botao" onClick={fechar}>
            Agora não
          </button>
        </div>
      </div>
    );
  }
  return null;
}
