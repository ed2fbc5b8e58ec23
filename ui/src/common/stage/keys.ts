// Room settings and their scene copies. A control that a room stores under
// "qrv2.<name>" keeps its value inside the listening scene under
// "qrv2.scene.<name>": the scene key starts from the room's current value and
// after that the two are independent, so the full-window player never
// changes the workspace room.
import { useMemo } from "react";
import { storageLayer, type StorageLayer } from "../storage/layer";
import { readValidated, toJson, useStoredState, type Check } from "../storage/validated";

const PREFIX = "qrv2.";

/** "qrv2.ascii.place" gives "qrv2.scene.ascii.place". */
export function sceneKey(roomKey: string): string {
  if (!roomKey.startsWith(PREFIX) || roomKey.startsWith(`${PREFIX}scene.`)) throw new Error(`Not a room key: ${roomKey}`);
  return `${PREFIX}scene.${roomKey.slice(PREFIX.length)}`;
}

/** Gives the scene key its first value from the room key when it has none yet. */
export function seedSceneKey<T>(roomKey: string, fallback: T, check: Check<T>, layer: StorageLayer = storageLayer()): void {
  const key = sceneKey(roomKey);
  try {
    if (layer.read(key) !== null) return;
  } catch {
    return;
  }
  const text = toJson(readValidated(roomKey, fallback, check, layer));
  if (text !== undefined) layer.write(key, text);
}

/** The key a control uses: the room key in a room, its seeded scene copy inside the listening scene. */
export function stageKey<T>(roomKey: string, inScene: boolean, fallback: T, check: Check<T>, layer: StorageLayer = storageLayer()): string {
  if (!inScene) return roomKey;
  seedSceneKey(roomKey, fallback, check, layer);
  return sceneKey(roomKey);
}

/** [value, set, storage message] of a room setting, kept under its scene key inside the listening scene. */
export function useStageSetting<T>(roomKey: string, inScene: boolean, fallback: T, check: Check<T>): [T, (value: T) => void, string] {
  // Seeding reads the room value once per key; useMemo keeps it out of every render.
  const key = useMemo(() => stageKey(roomKey, inScene, fallback, check), [roomKey, inScene]);
  return useStoredState(key, fallback, check);
}
