// The sign-in screen: sign in with a password, create an account, confirm the e-mail with a six-digit code,
// and recover a forgotten password. Every refusal is the command's own text, shown as text.
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import type { EstadoDaConta } from "../../comandos.gerado";
import { usePainel } from "../contexto";
import { textoDoErro } from "../controle";
import type { LojaDoPainel } from "../estado";
import { Marca, NomeDoProduto } from "../Marca";
import {
  ESPERA_DO_REENVIO_S,
  TITULOS,
  dicaDaSenha,
  mostraCodigo,
  mostraEmail,
  mostraSenha,
  podeEnviar,
  rotuloDoBotao,
  soDigitos,
  type ModoDeEntrada,
} from "./regras";

export const INTRO_MS = 4200;

function Subtitulo({ modo, email }: { modo: ModoDeEntrada; email: string }) {
  switch (modo) {
    case "entrar":
      return <>Entra pra continuar de onde parou.</>;
    case "criar":
      return <>Sem cartão. Em um minuto você está ditando.</>;
    case "recuperar":
      return <>Te mando um código de 6 números no e-mail.</>;
    case "codigo":
      return (
        <>
          Mandei um código de 6 números pra <b>{email}</b>. Digita ele e a senha nova.
        </>
      );
    case "confirmar":
      return (
        <>
          Mandei um código de 6 números pra <b>{email}</b>. Digita ele aqui e você já entra. Não chegou? Dá uma
          olhada no spam.
        </>
      );
  }
}

const movimentoReduzido = () =>
  typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;

export function Entrada({ loja }: { loja: LojaDoPainel }) {
  const painel = usePainel();
  const [modo, definirModo] = useState<ModoDeEntrada>(() => (loja.ler().config?.onboarding_visto ? "entrar" : "criar"));
  const [email, definirEmail] = useState("");
  const [senha, definirSenha] = useState("");
  const [codigo, definirCodigo] = useState("");
  const [erro, definirErro] = useState("");
  const [ocupado, definirOcupado] = useState(false);
  const [espera, definirEspera] = useState(0);
  const [verSenha, definirVerSenha] = useState(false);
  const [fase, definirFase] = useState<"pre" | "intro" | "pronto">(() => (movimentoReduzido() ? "pronto" : "pre"));
  const logo = useRef<HTMLDivElement>(null);
  const campoEmail = useRef<HTMLInputElement>(null);
  const campoCodigo = useRef<HTMLInputElement>(null);
  const campoSenha = useRef<HTMLInputElement>(null);
  const ocupadoAgora = useRef(false);

  // The intro: the mark starts at the window's centre and moves to its place.
  useLayoutEffect(() => {
    if (fase !== "pre") return;
    const el = logo.current;
    if (el) {
      const r = el.getBoundingClientRect();
      const dx = window.innerWidth / 2 - (r.left + r.width / 2);
      const dy = window.innerHeight / 2 - (r.top + r.height / 2);
      el.style.transform = `translate(${dx}px, ${dy}px) scale(1.6)`;
    }
    painel.chamar("tocar_som", { nome: "abertura" }).catch(() => {});
    const quadro = requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        if (logo.current) logo.current.style.transform = "";
        definirFase("intro");
      }),
    );
    return () => cancelAnimationFrame(quadro);
  }, []);
  useEffect(() => {
    if (fase !== "intro") return;
    const t = setTimeout(() => definirFase("pronto"), INTRO_MS);
    return () => clearTimeout(t);
  }, [fase]);

  useEffect(() => {
    if (espera <= 0) return;
    const t = setTimeout(() => definirEspera((s) => Math.max(0, s - 1)), 1000);
    return () => clearTimeout(t);
  }, [espera]);

  useEffect(() => {
    if (mostraCodigo(modo)) campoCodigo.current?.focus();
    else if (mostraEmail(modo)) campoEmail.current?.focus();
  }, [modo]);

  const trocarModo = (m: ModoDeEntrada) => {
    definirErro("");
    definirModo(m);
  };

  const rodar = async (acao: () => Promise<void>, aoFalhar?: () => void) => {
    if (ocupadoAgora.current) return;
    ocupadoAgora.current = true;
    definirErro("");
    definirOcupado(true);
    try {
      await acao();
    } catch (e) {
      definirErro(textoDoErro(e));
      aoFalhar?.();
    } finally {
      ocupadoAgora.current = false;
      definirOcupado(false);
    }
  };

  const aposEntrar = (conta: EstadoDaConta) => {
    if (conta.confirmar) {
      definirCodigo("");
      definirEspera(ESPERA_DO_REENVIO_S);
      trocarModo("confirmar");
      return;
    }
    painel.definirConta(conta);
  };

  const confirmar = (c: string) =>
    rodar(async () => painel.definirConta(await painel.chamar("conta_confirmar_email", { email, codigo: c })));

  const enviar = () => {
    if (!podeEnviar(modo, { email, senha, codigo, ocupado })) return;
    switch (modo) {
      case "entrar":
        return rodar(async () => aposEntrar(await painel.chamar("conta_entrar_senha", { email, senha })));
      case "criar":
        return rodar(
          async () => aposEntrar(await painel.chamar("conta_cadastrar", { email, senha })),
          () => painel.medir("cadastro_erro"),
        );
      case "confirmar":
        return confirmar(codigo);
      case "recuperar":
        return rodar(async () => {
          await painel.chamar("conta_recuperar", { email });
          definirCodigo("");
          definirSenha("");
          definirEspera(ESPERA_DO_REENVIO_S);
          trocarModo("codigo");
        });
      case "codigo":
        return rodar(async () => painel.definirConta(await painel.chamar("conta_nova_senha", { email, codigo, senha })));
    }
  };

  const reenviar = () =>
    rodar(async () => {
      if (modo === "codigo") await painel.chamar("conta_recuperar", { email });
      else await painel.chamar("conta_reenviar_confirmacao", { email });
      definirEspera(ESPERA_DO_REENVIO_S);
    });

  const digitarCodigo = (valor: string, campo: HTMLInputElement) => {
    const novo = soDigitos(valor);
    const antes = codigo;
    definirCodigo(novo);
    campo.value = novo;
    if (novo.length === 6 && antes.length < 6) {
      if (modo === "confirmar") void confirmar(novo);
      else if (modo === "codigo") {
        pulouParaSenha.current = true;
        campoSenha.current?.focus();
      }
    }
  };
  // The sixth digit moved the focus on by itself: a Tab typed right after it, meant for the same move, stays
  // in the password instead of going on to "mostrar".
  const pulouParaSenha = useRef(false);

  const habilitado = podeEnviar(modo, { email, senha, codigo, ocupado });
  const novaSenha = modo === "criar" || modo === "codigo";
  const botaoReenviar = (
    <button type="button" class="link" disabled={espera > 0 || ocupado} onClick={reenviar}>
      {espera > 0 ? `Reenviar em ${espera}s` : "Reenviar código"}
    </button>
  );

  return (
    <div class={`entrada fase-${fase}`}>
      <div class="entrada-cartao">
        <div class="entrada-marca" ref={logo}>
          <Marca tamanho={44} animada={fase !== "pronto"} />
          <NomeDoProduto />
        </div>
        <h1>{TITULOS[modo]}</h1>
        <p class="entrada-sub">
          <Subtitulo modo={modo} email={email} />
        </p>
        <form
          class="entrada-form"
          noValidate
          onSubmit={(e) => {
            e.preventDefault();
            void enviar();
          }}
        >
          {mostraEmail(modo) && (
            <label class="campo">
              <span>E-mail</span>
              <input
                ref={campoEmail}
                name="email"
                type="email"
                inputMode="email"
                autoComplete="email"
                placeholder="voce@exemplo.com.br"
                value={email}
                onInput={(e) => definirEmail((e.currentTarget as HTMLInputElement).value)}
              />
            </label>
          )}
          {mostraCodigo(modo) && (
            <label class="campo">
              <span>Código</span>
              <input
                ref={campoCodigo}
                name="codigo"
                type="text"
                inputMode="numeric"
                autoComplete="one-time-code"
                placeholder="000000"
                value={codigo}
                onInput={(e) => digitarCodigo((e.currentTarget as HTMLInputElement).value, e.currentTarget as HTMLInputElement)}
              />
            </label>
          )}
          {mostraSenha(modo) && (
            <label class="campo">
              <span class="rotulo-da-senha">
                {modo === "codigo" ? "Senha nova" : "Senha"}
                {novaSenha && <small class="dica-da-senha">{dicaDaSenha(senha)}</small>}
              </span>
              <span class="senha-com-botao">
                <input
                  ref={campoSenha}
                  name="senha"
                  {...({ type: verSenha ? "text" : "password" } as { type: "text" })}
                  autoComplete={modo === "entrar" ? "current-password" : "new-password"}
                  placeholder={modo === "entrar" ? "sua senha" : "inventa uma boa"}
                  value={senha}
                  onInput={(e) => {
                    pulouParaSenha.current = false;
                    definirSenha((e.currentTarget as HTMLInputElement).value);
                  }}
                  onKeyDown={(e) => {
                    const pulou = pulouParaSenha.current;
                    pulouParaSenha.current = false;
                    if (pulou && e.key === "Tab" && !e.shiftKey) e.preventDefault();
                  }}
                  onBlur={() => (pulouParaSenha.current = false)}
                />
                <button
                  type="button"
                  class="mostrar-senha"
                  aria-label={verSenha ? "Esconder senha" : "Mostrar senha"}
                  onClick={() => definirVerSenha(!verSenha)}
                >
                  {verSenha ? "esconder" : "mostrar"}
                </button>
              </span>
            </label>
          )}
          {erro && (
            <p class="erro" role="alert">
              {erro}
            </p>
          )}
          <button type="submit" class="botao primario grande" disabled={!habilitado}>
            {rotuloDoBotao(modo, ocupado)}
          </button>
        </form>
        <div class="entrada-links">
          {modo === "entrar" && (
            <>
              <button type="button" class="link" onClick={() => trocarModo("criar")}>Criar conta</button>
              <button type="button" class="link" onClick={() => trocarModo("recuperar")}>Esqueci a senha</button>
            </>
          )}
          {modo === "criar" && <button type="button" class="link" onClick={() => trocarModo("entrar")}>Já tenho conta</button>}
          {modo === "recuperar" && <button type="button" class="link" onClick={() => trocarModo("entrar")}>Voltar</button>}
          {modo === "codigo" && (
            <>
              <button type="button" class="link" onClick={() => trocarModo("recuperar")}>Trocar e-mail</button>
              {botaoReenviar}
            </>
          )}
          {modo === "confirmar" && (
            <>
              <button type="button" class="link" onClick={() => trocarModo("criar")}>Trocar e-mail</button>
              <button type="button" class="link" onClick={() => trocarModo("entrar")}>Já tenho conta</button>
              {botaoReenviar}
            </>
          )}
        </div>
      </div>
    </div>
  );
}
