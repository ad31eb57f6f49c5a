// Usage by day and the list of accounts with its search field.
import { colunasDeUso } from "./calculos";
import { data, dinheiro, numero, ultimoUso } from "./formatos";
import { Secao, Vazio } from "./partes";
import type { DiaUso, UsuarioAdmin } from "./tipos";

export function UsoPorDia({ uso }: { uso: readonly DiaUso[] }) {
  const { colunas, custo } = colunasDeUso(uso);
  return (
    <Secao titulo="Uso por dia" classe="uso" nota="Ditados e custo estimado da IA, dia a dia.">
      {uso.length === 0 ? (
        <Vazio titulo="Ninguém ditou no período" dica="Escolha uma janela maior ou espere o primeiro ditado." />
      ) : (
        <>
          <div class="colunas">
            {colunas.map((c) => (
              <div class="coluna-dia" key={c.chave} title={c.dica}>
                <div class="coluna-espaco">
                  <div class="coluna uso-coluna" style={{ height: `${c.altura}%` }} />
                </div>
              </div>
            ))}
          </div>
          <div class="uso-rodape">
            <span>{uso[0]!.dia}</span>
            <span class="uso-custo">{`${dinheiro(custo)} de IA no período`}</span>
            <span>{uso[uso.length - 1]!.dia}</span>
          </div>
        </>
      )}
    </Secao>
  );
}

export function Pessoas(props: {
  usuarios: readonly UsuarioAdmin[];
  digitada: string;
  aoDigitar: (texto: string) => void;
  aoAplicar: () => void;
  agora: Date;
}) {
  const campo = (
    <input
      type="search"
      class="busca"
      placeholder="buscar por e-mail"
      value={props.digitada}
      onInput={(e) => props.aoDigitar((e.currentTarget as HTMLInputElement).value)}
      onKeyDown={(e) => {
        if (e.key === "Enter") props.aoAplicar();
      }}
      onBlur={props.aoAplicar}
    />
  );
  return (
    <Secao titulo="Pessoas" classe="pessoas" controle={campo}>
      {props.usuarios.length === 0 ? (
        <Vazio titulo="Nenhuma conta por aqui" dica="Quando alguém criar conta, ela aparece nesta lista." />
      ) : (
        <table class="tabela">
          <thead>
            <tr>
              <th>Pessoa</th>
              <th>Entrou</th>
              <th>Semana</th>
              <th>Ditados</th>
              <th>Último uso</th>
              <th>Origem</th>
            </tr>
          </thead>
          <tbody>
            {props.usuarios.map((u) => (
              <tr key={u.user_id}>
                <td>{u.email}</td>
                <td>{data(u.criado_em)}</td>
                <td>{numero(u.palavras_semana)}</td>
                <td>{numero(u.ditados_total)}</td>
                <td>{ultimoUso(u.ultimo_uso, props.agora)}</td>
                <td>{u.canal !== null ? u.canal : <span class="fraco">sem origem</span>}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </Secao>
  );
}
