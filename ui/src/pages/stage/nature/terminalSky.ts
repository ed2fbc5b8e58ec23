// The ASCII scene's terminal sky: two ridged blocks of text and a rail line.
export const SKY_ROWS = 13;
export const RAIL = `╞${"═╤══".repeat(68)}╡`;

export const skyWidth = (orientation: "wide" | "portrait") => (orientation === "portrait" ? 96 : 174);

export function ridge(column: number, width: number, phase: number): number {
  const r = column / width;
  return Math.round(3 + 1.8 * Math.sin(23 * r + phase) + 1.4 * Math.sin(53 * r - phase) + 0.72 * Math.cos(120 * r) + 10 * Math.abs(r - 0.5));
}

/** The 13 rows of one block. */
export function skyBlock(width: number, phase: number): string[] {
  const heights = Array.from({ length: width + 1 }, (_, i) => ridge(i - 1, width, phase));
  const rows: string[] = [];
  for (let k = 0; k < SKY_ROWS; k += 1) {
    let row = "";
    for (let c = 0; c < width; c += 1) {
      const h = heights[c + 1];
      const n = h + k - 12;
      if (n < 0) row += " ";
      else if (n === 0) row += h > heights[c] ? "/" : h < heights[c] ? "\\" : "_";
      else if (n === 1) row += "^";
      else row += (c + k) % 4 === 0 ? "·" : "░";
    }
    rows.push(row);
  }
  return rows;
}

/** Both blocks and the rail, as the scene's environment draws them. */
export function terminalSky(orientation: "wide" | "portrait"): { blocks: [string, string]; rail: string } {
  const w = skyWidth(orientation);
  return { blocks: [skyBlock(w, 0).join("\n"), skyBlock(w, 3.6).join("\n")], rail: RAIL };
}
