// Small predicates for checking stored records.
import { isPlainObject } from "./layer";

export { isPlainObject };

export const isBool = (v: unknown): v is boolean => typeof v === "boolean";

export const inRange = (v: unknown, lo: number, hi: number): v is number =>
  typeof v === "number" && Number.isFinite(v) && v >= lo && v <= hi;

export const oneOf = <T extends string>(v: unknown, values: readonly T[]): v is T =>
  typeof v === "string" && (values as readonly string[]).includes(v);

export const HEX_COLOUR = /^#[0-9a-fA-F]{6}$/;

export const isHexColour = (v: unknown): v is string => typeof v === "string" && HEX_COLOUR.test(v);

/** An optional member passes when absent; null is not absence. */
export const optional = (record: Record<string, unknown>, key: string, check: (v: unknown) => boolean) =>
  record[key] === undefined || check(record[key]);

export function clampNumber(v: unknown, lo: number, hi: number, fallback: number): number {
  if (typeof v !== "number" || !Number.isFinite(v)) return fallback;
  return Math.min(hi, Math.max(lo, v));
}
