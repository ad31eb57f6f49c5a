// Which invite the Ditado tab shows, if any: the feedback one first, the social one only after the feedback
// one was closed, each from its own count of finished dictations.
import type { Config } from "../../comandos.gerado";

export const DITADOS_PARA_O_FEEDBACK = 15;
export const DITADOS_PARA_O_SOCIAL = 40;

export type Convite = "feedback" | "social";

export function conviteDaVez(
  config: Pick<Config, "convite_feedback_visto" | "convite_instagram_visto">,
  ditados: number,
): Convite | null {
  if (!config.convite_feedback_visto) return ditados >= DITADOS_PARA_O_FEEDBACK ? "feedback" : null;
  if (!config.convite_instagram_visto && ditados >= DITADOS_PARA_O_SOCIAL) return "social";
  return null;
}
