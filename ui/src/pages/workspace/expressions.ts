// The sidebar expression: its text faces (also drawn by the launch intro), the
// stored record edited in Settings, and the shuffle order of the faces.
import { isPlainObject, onStorageKey, storedState, type StoredState } from "../../common/storage";

export const EXPRESSIONS = [
  "ฅ(ᵔ꒳ᵔ)ฅ", "(˶ᵔ ᵕ ᵔ˶)", "(⌐■_■)", "(ノ°ο°)ノ", "(づ｡◕‿‿◕｡)づ", "ʕ•ᴥ•ʔ", "ᕕ( ᐛ )ᕗ", "(っ˘ω˘ς )",
  "(ง •̀_•́)ง", "(╯°□°)╯", "(•ө•)♡", "( ˘▽˘)っ♨", "(¬‿¬)", "(｡•̀ᴗ-)✧", "(ﾉ◕ヮ◕)ﾉ*:･ﾟ✧", "(⊙_⊙)",
  "(￣▽￣)ノ", "( ˘ ³˘)♪", "ᓚᘏᗢ", "(•̀ᴗ•́)و", "(｡･ω･｡)ﾉ♡", "(－ω－) zzZ", "ヽ(•‿•)ノ", "(◉‿◉)",
  "(☞ﾟヮﾟ)☞", "(っ•‿•)っ", "༼ つ ◕_◕ ༽つ", "(￣ω￣;)",
] as const;

export const EXPRESSION_KEY = "qrv2.kaomoji.v1";

export interface ExpressionSettings { visible: boolean; shuffle: boolean; expression: number; seconds: number }
export const DEFAULT_EXPRESSION: ExpressionSettings = Object.freeze({ visible: true, shuffle: true, expression: 0, seconds: 8 });

export function isExpressionSettings(v: unknown): v is ExpressionSettings {
  return isPlainObject(v) && typeof v.visible === "boolean" && typeof v.shuffle === "boolean"
    && Number.isInteger(v.expression) && (v.expression as number) >= 0 && (v.expression as number) < EXPRESSIONS.length
    && typeof v.seconds === "number" && Number.isFinite(v.seconds) && v.seconds >= 2 && v.seconds <= 30;
}

let shared: StoredState<ExpressionSettings> | null = null;

/** The page's one copy of the record, so every reader in this window sees a change at once. */
export function expressionState(): StoredState<ExpressionSettings> {
  if (!shared) {
    const state = storedState(EXPRESSION_KEY, DEFAULT_EXPRESSION, isExpressionSettings);
    onStorageKey((k) => k === null || k === EXPRESSION_KEY, () => state.reload());
    shared = state;
  }
  return shared;
}

/** Tests only: the next use reads storage afresh. */
export function resetExpressionState(): void {
  shared = null;
}

/**
 * The shuffled order of faces: a bag of every index, shuffled and drawn from
 * its end. A new bag whose first draw would repeat the face on screen swaps
 * that entry with the bag's first one.
 */
export function expressionBag(count: number, random: () => number = Math.random) {
  let bag: number[] = [];
  return {
    next(current: number): number {
      if (bag.length === 0) {
        bag = Array.from({ length: count }, (_, i) => i);
        for (let i = bag.length - 1; i > 0; i -= 1) {
          const j = Math.floor(random() * (i + 1));
          [bag[i], bag[j]] = [bag[j], bag[i]];
        }
        const last = bag.length - 1;
        if (last > 0 && bag[last] === current) [bag[last], bag[0]] = [bag[0], bag[last]];
      }
      return bag.pop() ?? current;
    },
  };
}
