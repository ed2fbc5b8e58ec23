// The "Sidebar expression" block: the sidebar's kaomoji record, kept in its storage key.
import { useEffect, useSyncExternalStore } from "react";
import { EXPRESSIONS } from "../../surfaces/workspace/expressions";
import { isPlainObject, onStorageKey, storedState, type StoredState } from "../../common/storage";
import { Select, SettingsGroup, Slider, Switch } from "./controls";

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

export function SidebarExpression() {
  const state = expressionState();
  const value = useSyncExternalStore(state.subscribe, state.value, state.value);
  const message = useSyncExternalStore(state.subscribe, state.message, state.message);
  useEffect(() => state.reload(), [state]);
  const set = (patch: Partial<ExpressionSettings>) => state.set({ ...value, ...patch });
  const options = EXPRESSIONS.map((face, i) => [String(i), face] as const);
  return (
    <SettingsGroup title="Sidebar expression">
      <Switch label="Show kaomoji" checked={value.visible} onChange={(v) => set({ visible: v })} />
      <Switch label="Shuffle expressions" checked={value.shuffle} disabled={!value.visible} onChange={(v) => set({ shuffle: v })} />
      <Select label={value.shuffle ? "Starting expression" : "Expression"} value={String(value.expression)} options={options}
        disabled={!value.visible} onChange={(v) => set({ expression: Number(v) })} />
      {value.shuffle && (
        <Slider label="Change expression every" value={value.seconds} disabled={!value.visible}
          onChange={(v) => set({ seconds: v })} shape={{ min: 2, max: 30, step: 1, unit: "s" }} />
      )}
      {message && <p className="settings-error" role="status">{message}</p>}
    </SettingsGroup>
  );
}
