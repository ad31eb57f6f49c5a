import { describe, expect, it } from "vitest";
import { conviteDaVez } from "./convites";

describe("invite choice", () => {
  it("feedback from 15 dictations, social from 40 once feedback was closed", () => {
    const casos: [boolean, boolean, number, string | null][] = [
      [false, false, 14, null],
      [false, false, 15, "feedback"],
      [false, false, 400, "feedback"],
      [false, true, 40, "feedback"],
      [true, false, 39, null],
      [true, false, 40, "social"],
      [true, true, 400, null],
    ];
    for (const [feedback, social, ditados, esperado] of casos)
      expect(
        conviteDaVez({ convite_feedback_visto: feedback, convite_instagram_visto: social }, ditados),
        `${feedback} ${social} ${ditados}`,
      ).toBe(esperado);
  });
});
