// The feedback form: five stars (pressing the chosen one again clears it), a legend by the rating, the text,
// and "Enviar". `deOnde` says where it was opened; `aoFechar`, when given, offers closing ("Agora não",
// and "Fechar" after sending). Also used by the guidance's invite.
import { useState } from "preact/hooks";
import { usePainel } from "../contexto";
import { textoDoErro } from "../controle";

export const MAXIMO_DO_FEEDBACK = 4000;

export function legendaDaNota(nota: number | null): string {
  if (nota === null) return "Se quiser, dá uma nota";
  if (nota <= 2) return "Me conta o que está ruim, eu conserto";
  if (nota === 3) return "O que falta pra virar cinco?";
  return "Que bom. O que mais te ajudaria agora?";
}

export function Feedback({ deOnde, aoFechar }: { deOnde: string; aoFechar?: () => void }) {
  const painel = usePainel();
  const [nota, definirNota] = useState<number | null>(null);
  const [texto, definirTexto] = useState("");
  const [enviando, definirEnviando] = useState(false);
  const [enviado, definirEnviado] = useState(false);
  const [erro, definirErro] = useState("");

  if (enviado) {
    return (
      <div class="feedback enviado">
        <b>Chegou aqui. Obrigado mesmo.</b>
        <p>Eu leio tudo, um por um. Se for alguma coisa que dá pra consertar, costuma entrar na próxima versão em dias.</p>
        {aoFechar && <button type="button" class="botao" onClick={aoFechar}>Fechar</button>}
      </div>
    );
  }

  const pode = (nota !== null || texto.trim() !== "") && !enviando;
  const enviar = async () => {
    if (!pode) return;
    definirEnviando(true);
    definirErro("");
    try {
      await painel.chamar("feedback_enviar", { nota, texto: texto.trim(), deOnde });
      definirEnviado(true);
    } catch (e) {
      definirErro(textoDoErro(e));
    } finally {
      definirEnviando(false);
    }
  };

  return (
    <div class="feedback">
      <div class="estrelas" role="group" aria-label="Nota de 1 a 5">
        {[1, 2, 3, 4, 5].map((n) => (
          <button
            type="button"
            key={n}
            class={nota !== null && n <= nota ? "estrela acesa" : "estrela"}
            title={`${n} de 5`}
            aria-label={`${n} de 5`}
            aria-pressed={nota === n}
            onClick={() => definirNota(nota === n ? null : n)}
          >
            ★
          </button>
        ))}
        <span class="legenda">{legendaDaNota(nota)}</span>
      </div>
      <textarea
        maxLength={MAXIMO_DO_FEEDBACK}
        spellcheck
        placeholder="O que atrapalhou hoje? O que faltou? Pode ser cru, do jeito que veio na cabeça."
        value={texto}
        onInput={(e) => definirTexto((e.currentTarget as HTMLTextAreaElement).value)}
      />
      <p class="dica">Pode ditar aqui dentro também: clica no campo e segura o atalho.</p>
      {erro && <p class="erro" role="alert">{erro}</p>}
      <div class="acoes">
        {aoFechar && <button type="button" class="botao" onClick={aoFechar}>Agora não</button>}
        <button type="button" class="botao primario" disabled={!pode} onClick={enviar}>
          {enviando ? "Enviando…" : "Enviar"}
        </button>
      </div>
    </div>
  );
}
