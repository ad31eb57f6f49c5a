// What the side bar's weekly quota box shows for a `Cota` at a given instant: the count, the bar's fill,
// the renewal countdown and the near-limit line. Pure, so the countdown is tested on a fixed clock.
import type { Cota } from "../comandos.gerado";
import { conforme, milhares, plural, tempoParaRenovar } from "./formatos";

export interface CaixaDaCota {
  usadas: string;
  // " / 2.000 palavras" or " palavras esta semana"
  resto: string;
  // 0 to 1, or null when there is no ceiling (no bar)
  fracao: number | null;
  renova: string | null;
  perto: boolean;
  aviso: string | null;
}

const temNumero = (x: number | null | undefined): x is number => typeof x === "number" && Number.isFinite(x);

// RFC 3339, and the form with a space between date and time.
function instante(texto: string | null | undefined): number | null {
  if (!texto) return null;
  const t = Date.parse(texto);
  if (!Number.isNaN(t)) return t;
  const u = Date.parse(texto.replace(/ /g, "T"));
  return Number.isNaN(u) ? null : u;
}

export function caixaDaCota(c: Cota, agoraMs: number): CaixaDaCota {
  const teto = temNumero(c.teto) ? c.teto : null;
  const fim = instante(c.reinicia_em);
  const renova = fim === null ? null : tempoParaRenovar(fim - agoraMs);
  let aviso: string | null = null;
  const perto = c.aviso !== null && c.aviso !== undefined;
  if (perto) {
    const restantes = temNumero(c.restantes) ? c.restantes : Math.max(0, (teto ?? 0) - c.usadas);
    if (c.proximo_bloqueado) {
      aviso = "O bônus também acabou. A cota renova sozinha, é só esperar.";
    } else if (c.sem_limpeza) {
      const bonus =
        temNumero(c.teto_duro) && teto !== null && c.teto_duro > teto
          ? plural(c.teto_duro - teto, "palavra", "palavras", "+" + milhares(c.teto_duro - teto))
          : "mais palavras";
      aviso = `As 2.000 acabaram e você ganhou um bônus: ${bonus} até renovar. Só saem sem o polimento da IA.`;
    } else if (restantes === 0) {
      aviso = "Teto da semana batido. Já renova.";
    } else {
      aviso = `${conforme(restantes, "Resta", "Restam")} ${plural(restantes, "palavra", "palavras", milhares(restantes))}.`;
    }
  }
  return {
    usadas: milhares(c.usadas),
    resto: teto !== null ? ` / ${plural(teto, "palavra", "palavras", milhares(teto))}` : ` ${conforme(c.usadas, "palavra", "palavras")} esta semana`,
    fracao: teto === null ? null : teto === 0 ? 0 : Math.min(1, Math.max(0, c.usadas / teto)),
    renova: renova === null ? null : `Renova em ${renova}`,
    perto,
    aviso,
  };
}
