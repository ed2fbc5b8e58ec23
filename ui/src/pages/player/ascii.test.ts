import { expect, test } from "vitest";
import { BAR_COUNT, barHeight, mibbinArt, orbitArt, RAMP } from "./ascii";

test("the bars follow the wave formula and mirror around the # line", () => {
  expect(RAMP).toHaveLength(11);
  expect([0, 1, 2, 5].map(barHeight)).toEqual([2, 6, 7, 2]);
  const art = mibbinArt();
  const middle = art.indexOf("#".repeat(BAR_COUNT));
  const up = art.slice(0, middle);
  const down = art.slice(middle + 1, middle + 1 + up.length);
  expect(down).toEqual([...up].reverse());
  // Each column is as tall as its bar on either side of the line.
  for (let i = 0; i < BAR_COUNT; i += 1) {
    expect(up.filter((row) => row[i] !== " ").length).toBe(barHeight(i));
  }
  expect(art[art.length - 1]).toBe("[=^.^=]");
  expect(mibbinArt(true)[art.length - 1]).toBe("[=-.-=]");
});

test("the orbit has five rings around its core", () => {
  const art = orbitArt();
  expect(art.rings.map((r) => r.radius)).toEqual([44, 74, 104, 134, 164]);
  expect(art.core).toBe("[ >> ]");
  expect(orbitArt(true).core).toBe("[ << ]");
});
