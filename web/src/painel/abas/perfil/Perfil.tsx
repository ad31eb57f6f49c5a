// The Perfil tab: photo, name, e-mail, how long the user has been using the program, and the sign-out.
// Every profile field is outside text and shown as text.
import { useEffect, useRef, useState } from "preact/hooks";
import { useLoja } from "../../../loja";
import type { DadosDoPerfil } from "../../../comandos.gerado";
import { usePainel } from "../../contexto";
import { textoDoErro } from "../../controle";
import type { LojaDoPainel } from "../../estado";
import { dataComAno, duracao } from "../../formatos";
import { iniciais, prepararFoto } from "./foto";

const PLACEHOLDER_DO_NOME = "Seu nome";

const NOME_SALVO_MS = 1800;
const MAXIMO_DO_NOME = 80;

export function Perfil({ loja }: { loja: LojaDoPainel }) {
  const painel = usePainel();
  const foto = useLoja(loja, (e) => e.foto);
  const conta = useLoja(loja, (e) => e.conta);
  const estatisticas = useLoja(loja, (e) => e.estatisticas);
  const [dados, definirDados] = useState<DadosDoPerfil | null>(null);
  const [nome, definirNome] = useState("");
  const [nomeSalvo, definirNomeSalvo] = useState(false);
  const [erro, definirErro] = useState("");
  const [confirmando, definirConfirmando] = useState(false);
  const arquivo = useRef<HTMLInputElement>(null);
  const guardado = useRef("");
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);

  useEffect(() => {
    painel.chamar("perfil_foto").then((f) => loja.definir({ foto: typeof f === "string" && f ? f : null }), () => {});
    painel.chamar("perfil_dados").then(
      (d) => {
        definirDados(d);
        guardado.current = typeof d?.nome === "string" ? d.nome : "";
        definirNome(guardado.current);
      },
      (e) => definirErro(textoDoErro(e)),
    );
  }, []);

  const salvarNome = async () => {
    const novo = nome.trim();
    if (novo === guardado.current) return;
    try {
      await painel.chamar("perfil_salvar_nome", { nome: novo });
      guardado.current = novo;
      definirErro("");
      definirNomeSalvo(true);
      if (timer.current) clearTimeout(timer.current);
      timer.current = setTimeout(() => definirNomeSalvo(false), NOME_SALVO_MS);
    } catch (e) {
      definirErro(textoDoErro(e));
    }
  };

  const escolher = async (entrada: HTMLInputElement) => {
    const f = entrada.files?.[0];
    entrada.value = "";
    if (!f) return;
    try {
      const png = await prepararFoto(f);
      const guardada = await painel.chamar("perfil_salvar_foto", { base64: png });
      loja.definir({ foto: guardada });
      definirErro("");
    } catch (e) {
      definirErro(textoDoErro(e));
    }
  };

  const remover = async () => {
    try {
      await painel.chamar("perfil_remover_foto");
      loja.definir({ foto: null });
    } catch (e) {
      definirErro(textoDoErro(e));
    }
  };

  const email = dados?.email || conta?.email || "";
  const economizados = estatisticas?.segundos_economizados ?? 0;
  const criado = dados?.criado_em ? new Date(dados.criado_em) : null;
  // The field is as wide as what it shows, the placeholder while the name is empty; `size` counts average
  // characters, and the name is drawn in bold, so two more keep the widest letters from being cut.
  const largura = Math.min(40, Math.max(6, Array.from(nome || PLACEHOLDER_DO_NOME).length + 2));
  return (
    <section class="aba" data-aba="perfil">
      <div class="perfil-topo" data-guia="identidade">
        <button type="button" class="foto-do-perfil" title={foto ? "Trocar a foto" : "Escolher uma foto"} onClick={() => arquivo.current?.click()}>
          {foto ? <img src={foto} alt="" /> : <span class="iniciais">{iniciais(nome, email)}</span>}
          <span class="legenda-da-foto">{foto ? "trocar" : "pôr foto"}</span>
        </button>
        <input ref={arquivo} type="file" accept="image/png,image/jpeg,image/webp" hidden
          onChange={(e) => void escolher(e.currentTarget as HTMLInputElement)} />
        <div class="perfil-dados">
          <div class="linha-do-nome">
            <input class="campo-do-nome" type="text" placeholder={PLACEHOLDER_DO_NOME} maxLength={MAXIMO_DO_NOME} size={largura} value={nome}
              onInput={(e) => definirNome((e.currentTarget as HTMLInputElement).value)}
              onBlur={() => void salvarNome()}
              onKeyDown={(e) => e.key === "Enter" && void salvarNome()} />
            {nomeSalvo && <span class="nome-salvo">✓ nome salvo</span>}
          </div>
          <div class="perfil-email">{email}</div>
          {criado && !Number.isNaN(criado.getTime()) && (
            <p class="usando-desde" data-guia="numeros-do-perfil">
              Usando desde {dataComAno(criado)}
              {economizados < 60 ? "." : `, e já são ${duracao(economizados)} que você não passou digitando.`}
            </p>
          )}
          {erro && <p class="erro" role="alert">{erro}</p>}
        </div>
      </div>
      <section class="grupo-de-ajustes" data-guia="perfil-conta">
        <h3>Sua conta</h3>
        <p class="nota">Sair não apaga nada: seus ditados, dicionário e estilos ficam nesta máquina.</p>
        <div class="acoes">
          {foto && <button type="button" class="botao" onClick={remover}>Remover a foto</button>}
          {confirmando ? (
            <span class="confirmacao">
              Sair da conta {email}?
              <button type="button" class="botao perigo" onClick={() => void painel.sair().catch((e) => definirErro(textoDoErro(e)))}>Sair agora</button>
              <button type="button" class="botao" onClick={() => definirConfirmando(false)}>Fica</button>
            </span>
          ) : (
            <button type="button" class="botao" onClick={() => definirConfirmando(true)}>Sair desta conta</button>
          )}
        </div>
      </section>
    </section>
  );
}
