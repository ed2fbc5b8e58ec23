// The play of an interactive theme meter: what the wiring calls and what the
// painter reads.
import type { ThemeId } from "../../theme/themes";
import type { MeterContext } from "../tools";

export interface Point { x: number; y: number }

export interface TouchInput {
  /** 0..1 across and down the canvas. */
  x: number;
  y: number;
  time: number;
  press: boolean;
  shift?: boolean;
  /** CSS pixels, for tap distances. */
  px?: number;
  py?: number;
}

export interface Play {
  readonly skin: ThemeId;
  /** The state the painter reads. */
  readonly view: unknown;
  /** CSS size of the canvas; a change after the first cancels a gesture. */
  resize(w: number, h: number): void;
  touch(input: TouchInput): void;
  release(time: number, cancel: boolean): void;
  key(key: string, time: number, repeat: boolean): boolean;
  /** Steps the play; true when the meter must draw again. */
  update(time: number, motion: boolean, levels: ArrayLike<number>, pulse: number): boolean;
  /** Draws over the painted frame; answers whether it drew anything. */
  overlay(ctx: MeterContext, w: number, h: number): boolean;
  reset(): void;
  /** Pointer feedback without a press. */
  hover(point: Point | null): void;
  cursor(point: Point, holding: boolean): string;
  showCursor(on: boolean): void;
  /** A double-click resets unless the play says not. */
  readonly resetsOnDoubleClick: boolean;
  /** Follows stored preferences while mounted; returns the disposer. */
  observePreferences?(canvas: HTMLCanvasElement, redraw: () => void): () => void;
  /** The lagoon's sky element is held (the canvas is marked while it is dragged). */
  readonly skyHeld?: boolean;
  /** Set while the wiring is attached; the play calls it when something changed outside a gesture. */
  changed?: () => void;
}

export const PLAY_HELP = "Drag or use arrows and Enter. Delete or double-click to reset. Visual only.";
export const SKY_HELP = "Delete to reset the galaxy.";

export const PLAY_DESCRIPTIONS: Readonly<Partial<Record<ThemeId, string>>> = Object.freeze({
  ascii: "Pet a frequency cat",
  cyberpunk: "Move the signal junction",
  anime: "Frame the shot",
  aero: "Drag the sun or tap N to switch day and night. R makes rain. G launches a glider. B calls birds. Press F to feed the school. "
    + "Stir the water or drag a fish. Enter cycles fish. Tap the depths or press Space to release a floating seed",
  orbital: "In Compose, select or drag any object. Insert adds a star. Shift-drag to turn planets. Use WASD to rotate or M for a moon. "
    + "Drag planets, tilt the rings by dragging a tip or pressing square brackets, link stars with Space or launch a comet. Enter cycles objects",
});

/** The play texts of a skin, or null for skins without play. */
export function playTexts(skin: ThemeId): { description: string; help: string } | null {
  const description = PLAY_DESCRIPTIONS[skin];
  return description ? { description, help: skin === "orbital" ? SKY_HELP : PLAY_HELP } : null;
}
