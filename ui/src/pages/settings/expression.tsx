// The "Sidebar expression" block: the sidebar's kaomoji record, kept in its storage key.
import { useEffect, useSyncExternalStore } from "react";
import { EXPRESSIONS, expressionState, type ExpressionSettings } from "../workspace/expressions";
import { Select, SettingsGroup, Slider, Switch } from "./controls";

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
