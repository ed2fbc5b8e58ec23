// The classic grid of a scene: orientation and the template each layout uses.
import { GRIDS, type Grid } from "../../common/layouts";

export { orientationOf } from "../../common/stage";

export interface GridTemplate { areas: string[][]; rows: string[]; columns: string[] }

const TEMPLATES: Record<Grid, [string, string, string]> = {
  gallery: ["art copy / visual visual / playback playback", "1fr .28fr auto", ".9fr 1.1fr"],
  sleeve: ["art visual / copy visual / playback playback", "1.15fr .9fr auto", "1fr 1fr"],
  horizon: ["visual visual / art copy / playback playback", "1fr .8fr auto", ".22fr 1fr"],
  spotlight: ["copy art / visual visual / playback playback", "1fr .65fr auto", "1fr .18fr"],
  editorial: ["art copy / art visual / playback playback", "1fr .4fr auto", ".9fr 1.1fr"],
  cinema: ["art copy / visual visual / playback playback", "1fr .22fr auto", ".42fr 1fr"],
  broadcast: ["art copy / visual visual / playback playback", ".65fr 1fr auto", ".18fr 1fr"],
  minimal: ["art / copy / visual / playback", "1fr .8fr .2fr auto", "1fr"],
};

const parse = ([areas, rows, columns]: [string, string, string]): GridTemplate => ({
  areas: areas.split(" / ").map((row) => row.split(" ")),
  rows: rows.split(" "),
  columns: columns.split(" "),
});

export interface GridInput {
  layout: string;
  artwork: boolean;
  visualizer: boolean;
  portrait: boolean;
  /** Any of controls, progress or volume is shown. */
  playback: boolean;
}

/** The grid of a classic scene in flow mode, before the last row is dropped and sizes are wrapped. */
function baseGrid({ layout, artwork, visualizer, portrait }: GridInput): GridTemplate {
  if (portrait && artwork) {
    return visualizer ? parse(["art / copy / visual / playback", "1fr .65fr .28fr auto", "1fr"])
      : parse(["art / copy / playback", "1fr .65fr auto", "1fr"]);
  }
  if (!visualizer) {
    if (artwork && layout === "minimal") return parse(["art / copy / playback", "1fr .8fr auto", "1fr"]);
    if (artwork) return parse(["art copy / playback playback", "1fr auto", ".9fr 1.1fr"]);
    return parse(["copy / playback", "1fr auto", "1fr"]);
  }
  if (!artwork) return parse(["copy / visual / playback", "1fr .65fr auto", "1fr"]);
  return parse(TEMPLATES[(GRIDS as readonly string[]).includes(layout) ? (layout as Grid) : "gallery"]);
}

export function gridTemplate(input: GridInput): GridTemplate {
  const grid = baseGrid(input);
  if (!input.playback) {
    grid.areas.pop();
    grid.rows.pop();
  }
  return grid;
}

/** The template as CSS properties; sizes other than auto become minmax(0, size). */
export function gridStyle(grid: GridTemplate): { gridTemplateAreas: string; gridTemplateRows: string; gridTemplateColumns: string } {
  return {
    gridTemplateAreas: grid.areas.map((row) => `"${row.join(" ")}"`).join(" "),
    gridTemplateRows: grid.rows.map((s) => (s === "auto" ? s : `minmax(0, ${s})`)).join(" "),
    gridTemplateColumns: grid.columns.join(" "),
  };
}
