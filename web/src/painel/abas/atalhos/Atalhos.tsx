// The Atalhos tab: spoken text shortcuts, created, switched and removed here. Every change sends the whole
// list (`salvar_atalhos`); the tab reads the list when it opens and again after a synchronisation or a
// refused save. Main thread.
import { useCallback, useEffect, useState } from "preact/hooks";
import { chamar, ouvir } from "../../../ponte";
import { plural } from "../../../plural";
import { AvisoDoSalvamento } from "../dicionario/AvisoDoSalvamento";
import { useSalvamento } from "../dicionario/salvamento";
import { ATALHOS_DE_AMOSTRA } from "./amostras";
import { alternarAtalho, criarAtalho, lerAtalhos, tirarAtalho, type AtalhoDaPagina } from "./regras";
import "../dicionario/comum.css";
import "./atalhos.css";

export function Atalhos() {
  const [lista, definirLista] = useState<AtalhoDaPagina[] | null>(null);
  const [gatilho, definirGatilho] = useState("");
  const [texto, definirTexto] = useState("");
  const [erro, definirErro] = useState("");

  const recarregar = useCallback(
    () => chamar("ler_atalhos", import.meta.env.DEV ? ATALHOS_DE_AMOSTRA : []).then((v) => definirLista(lerAtalhos(v))),
    [],
  );
  useEffect(() => {
    recarregar().catch(() => {});
    return ouvir("vozelo:sincronizou", () => void recarregar().catch(() => {}));
  }, [recarregar]);

  const salvamento = useSalvamento<AtalhoDaPagina[]>((novos) => chamar("salvar_atalhos", null, { novos }), recarregar);
  const salvar = (novos: AtalhoDaPagina[]) => {
    definirLista(novos);
    return salvamento.salvar(novos);
  };

  if (!lista) return <section class="aba aba-atalhos" data-aba="atalhos" />;

  const criar = () => {
    const r = criarAtalho(gatilho, texto, lista);
    if (r.tipo === "nada") return;
    if (r.tipo === "erro") {
      definirErro(r.nota);
      return;
    }
    definirErro("");
    const [digitado, conteudo] = [gatilho, texto];
    definirGatilho("");
    definirTexto("");
    // A refused save brings back the stored list; what the user typed goes back in the form to try again.
    void salvar(r.lista).then((guardado) => {
      if (guardado) return;
      definirGatilho((g) => g || digitado);
      definirTexto((t) => t || conteudo);
    });
  };

  return (
    <section class="aba aba-atalhos" data-aba="atalhos">
      <AvisoDoSalvamento estado={salvamento.estado} />
      <div class="secao">
        <div class="secao-cabeca">
          <h2>Atalhos falados</h2>
          <span class="contador">{plural(lista.filter((a) => a.ligado).length, "ligado", "ligados")}</span>
        </div>
        <p class="secao-nota">
          Fale o gatilho no meio da frase e o texto entra no lugar dele. Ex: "manda pro meu pix" cola a chave inteira.
        </p>

        <div class="novo-atalho" data-guia="atalho-novo">
          <input
            class="campo-da-aba"
            value={gatilho}
            placeholder="O que você fala (ex: minha assinatura)"
            onInput={(e) => definirGatilho(e.currentTarget.value)}
          />
          <textarea
            class="campo-da-aba"
            rows={3}
            value={texto}
            placeholder="O que entra no lugar. Pode ter várias linhas."
            onInput={(e) => definirTexto(e.currentTarget.value)}
          />
          <div class="acoes">
            {erro && (
              <p class="erro-do-atalho" role="alert">
                {erro}
              </p>
            )}
            <button type="button" class="botao primario" onClick={criar}>
              Criar atalho
            </button>
          </div>
        </div>

        <div data-guia="atalho-lista">
          {lista.length ? (
            <ul class="lista-de-atalhos">
              {lista.map((a, i) => (
                <li key={`${i}-${a.gatilho}`} class={a.ligado ? "atalho" : "atalho desligado"}>
                  <label class="interruptor" title={a.ligado ? "Ligado" : "Desligado"}>
                    <input
                      type="checkbox"
                      checked={a.ligado}
                      aria-label={a.ligado ? "Ligado" : "Desligado"}
                      onChange={() => void salvar(alternarAtalho(lista, i))}
                    />
                    <span class="trilho" aria-hidden="true" />
                  </label>
                  <div class="atalho-corpo">
                    <span class="gatilho">{a.gatilho}</span>
                    <span class="texto">{a.texto}</span>
                  </div>
                  <button
                    type="button"
                    class="botao-tirar"
                    title="Remover"
                    aria-label="Remover"
                    onClick={() => void salvar(tirarAtalho(lista, i))}
                  >
                    ×
                  </button>
                </li>
              ))}
            </ul>
          ) : (
            <div class="vazio">
              <strong>Nenhum atalho ainda</strong>
              <p>Começa pelo que você mais copia e cola no dia: chave Pix, assinatura de e-mail, link do seu produto.</p>
            </div>
          )}
        </div>
      </div>
    </section>
  );
}
