// The render policy shared by every animated drawing: which renderer, how much
// quality, an optional frame-rate cap and resolution budget, kept in one key.
import { useSyncExternalStore } from "react";
import { isPlainObject, onStorageKey, parseStored, storageLayer, toJson, tryRead, type StorageLayer } from "../storage";
import { markUnsaved } from "../../shell/storage";

export const POLICY_KEY = "qrv2.rendering.v1";
const MAX_LENGTH = 1024;

export const RENDERERS = ["auto", "gpu", "canvas"] as const;
export const QUALITIES = ["efficient", "balanced", "high"] as const;
export const CAPS = [0, 10, 15, 20, 24, 30, 45, 60] as const;
export const RESOLUTIONS = ["auto", "efficient", "balanced", "high"] as const;

export type Renderer = (typeof RENDERERS)[number];
export type Quality = (typeof QUALITIES)[number];
export type Cap = (typeof CAPS)[number];
export type Resolution = (typeof RESOLUTIONS)[number];
export type PolicyStatus = "saved" | "invalid" | "unreadable" | "session";

export interface RenderPolicy {
  renderer: Renderer;
  quality: Quality;
  cap?: Cap;
  resolution?: Resolution;
}

export interface Budget { fps: number; dpr: number; pixels: number }

export const QUALITY_TABLE: Readonly<Record<Quality, Budget>> = Object.freeze({
  efficient: { fps: 24, dpr: 1, pixels: 1_000_000 },
  balanced: { fps: 30, dpr: 1.5, pixels: 2_000_000 },
  high: { fps: 60, dpr: 2, pixels: 3_000_000 },
});

export const DEFAULT_POLICY: Readonly<RenderPolicy> = Object.freeze({ renderer: "auto", quality: "balanced" });

const oneOf = <T,>(list: readonly T[], v: unknown): v is T => list.includes(v as T);

export function isRenderPolicy(v: unknown): v is RenderPolicy {
  return isPlainObject(v) && oneOf(RENDERERS, v.renderer) && oneOf(QUALITIES, v.quality)
    && (v.cap === undefined || oneOf(CAPS, v.cap))
    && (v.resolution === undefined || oneOf(RESOLUTIONS, v.resolution));
}

/** Only the policy's own members, in a fixed order (other members are ignored). */
function normalise(v: RenderPolicy): RenderPolicy {
  const out: RenderPolicy = { renderer: v.renderer, quality: v.quality };
  if (v.cap !== undefined) out.cap = v.cap;
  if (v.resolution !== undefined) out.resolution = v.resolution;
  return out;
}

// Every budget there can be (a quality's rate with a resolution's size), made once: painters ask each frame.
const BUDGETS = Object.freeze(Object.fromEntries(QUALITIES.map((quality) => [quality, Object.freeze(
  Object.fromEntries(QUALITIES.map((size) => [size, Object.freeze({
    fps: QUALITY_TABLE[quality].fps, dpr: QUALITY_TABLE[size].dpr, pixels: QUALITY_TABLE[size].pixels,
  })])) as Record<Quality, Readonly<Budget>>,
)])) as Record<Quality, Record<Quality, Readonly<Budget>>>);

/** {fps, dpr, pixels}: fps from the quality, dpr and pixels from a fixed resolution else the quality. */
export function budget(policy: { quality?: string; resolution?: string } | null | undefined): Readonly<Budget> {
  const quality = oneOf(QUALITIES, policy?.quality) ? policy.quality : "balanced";
  const res = policy?.resolution;
  return BUDGETS[quality][res !== undefined && res !== "auto" && oneOf(QUALITIES, res) ? res : quality];
}

/** 5 with reduced motion, else the lower of fps and a set cap (0 or none means no cap). */
export function frameRate(fps: number, cap: number | null | undefined, reducedMotion: boolean): number {
  if (reducedMotion) return 5;
  return cap && cap > 0 ? Math.min(fps, cap) : fps;
}

export interface PolicyApplied { renderer?: Renderer; resolution?: Resolution; cap?: number; quality?: Quality }

/** The preset with the policy's renderer, resolution, cap and quality; efficient forces the low budget. */
export function applyPolicy<P extends object>(preset: P, policy: RenderPolicy, efficient = false):
  Omit<P, keyof PolicyApplied> & { renderer: Renderer; resolution?: Resolution; cap: number; quality: Quality } {
  const out = { ...preset, renderer: policy.renderer, resolution: policy.resolution, cap: policy.cap ?? 0, quality: policy.quality };
  if (efficient) { out.quality = "efficient"; out.resolution = "efficient"; }
  if (out.resolution === undefined) delete out.resolution;
  return out;
}

type Read = { policy: RenderPolicy; status: Exclude<PolicyStatus, "session"> } | { policy: null; status: "invalid" | "unreadable" };

function readStored(layer: StorageLayer): Read {
  const text = tryRead(POLICY_KEY, layer);
  if (text === undefined) return { policy: null, status: "unreadable" };
  if (text === null) return { policy: { ...DEFAULT_POLICY }, status: "saved" };
  if (text.length > MAX_LENGTH) return { policy: null, status: "invalid" };
  const value = parseStored(text);
  return isRenderPolicy(value) ? { policy: normalise(value), status: "saved" } : { policy: null, status: "invalid" };
}

export interface PolicyStore {
  policy(): RenderPolicy;
  status(): PolicyStatus;
  subscribe(listener: () => void): () => void;
  changePolicy(patch: Partial<RenderPolicy>): boolean;
  retryPolicy(): boolean;
  /** Forgets everything this window knew (tests start each case as a fresh window). */
  forget(): void;
}

export function createPolicyStore(layer: () => StorageLayer = storageLayer): PolicyStore {
  let base: RenderPolicy = { ...DEFAULT_POLICY };
  let readStatus: Exclude<PolicyStatus, "session"> = "saved";
  let override: Partial<RenderPolicy> | null = null;
  let loaded = false;
  let effective: RenderPolicy = base;
  let status: PolicyStatus = "saved";
  const listeners = new Set<() => void>();
  let stopFollowing: (() => void) | null = null;

  const recompute = () => {
    const nextPolicy = override ? normalise({ ...base, ...override } as RenderPolicy) : base;
    const nextStatus: PolicyStatus = override ? "session" : readStatus;
    const changed = toJson(nextPolicy) !== toJson(effective) || nextStatus !== status;
    if (toJson(nextPolicy) !== toJson(effective)) effective = nextPolicy;
    status = nextStatus;
    if (changed) for (const l of [...listeners]) l();
  };
  const reload = () => {
    loaded = true;
    const read = readStored(layer());
    if (read.policy) base = read.policy;
    readStatus = read.status;
    recompute();
  };
  const ensure = () => { if (!loaded) reload(); };

  const changePolicy = (patch: Partial<RenderPolicy>): boolean => {
    ensure();
    const l = layer();
    const read = readStored(l);
    const merged = { ...(read.policy ?? effective), ...override, ...patch };
    if (!isRenderPolicy(merged)) return false;
    const next = normalise(merged);
    const text = toJson(next) as string;
    let ok = false;
    if (read.status !== "unreadable") {
      // A value this window only holds in memory is not stored: write it again.
      const stored = tryRead(POLICY_KEY, l);
      if (stored === text && !l.held(POLICY_KEY)) ok = true;
      else ok = l.write(POLICY_KEY, text) && tryRead(POLICY_KEY, l) === text && !l.held(POLICY_KEY);
    }
    if (ok) {
      markUnsaved(POLICY_KEY, false);
      override = null;
      base = next;
      readStatus = "saved";
    } else {
      override = { ...override, ...patch };
      if (read.policy) base = read.policy;
      readStatus = read.status === "unreadable" ? "unreadable" : read.policy ? "saved" : "invalid";
      markUnsaved(POLICY_KEY, true);
    }
    recompute();
    return ok;
  };

  return {
    policy: () => { ensure(); return effective; },
    status: () => { ensure(); return status; },
    subscribe(listener) {
      listeners.add(listener);
      if (listeners.size === 1) {
        reload();
        stopFollowing = onStorageKey((k) => k === null || k === POLICY_KEY, reload);
      }
      return () => {
        listeners.delete(listener);
        if (listeners.size === 0) { stopFollowing?.(); stopFollowing = null; }
      };
    },
    changePolicy,
    forget() {
      base = { ...DEFAULT_POLICY };
      readStatus = "saved";
      override = null;
      loaded = false;
      recompute();
    },
    retryPolicy() {
      if (override) return changePolicy({});
      reload();
      return status === "saved";
    },
  };
}

export const renderPolicy: PolicyStore = createPolicyStore();
export const policy = () => renderPolicy.policy();
export const policyStatus = () => renderPolicy.status();
export const changePolicy = (patch: Partial<RenderPolicy>) => renderPolicy.changePolicy(patch);
export const retryPolicy = () => renderPolicy.retryPolicy();

export function usePolicy(store: PolicyStore = renderPolicy): RenderPolicy {
  return useSyncExternalStore(store.subscribe, store.policy, store.policy);
}

export function usePolicyStatus(store: PolicyStore = renderPolicy): PolicyStatus {
  return useSyncExternalStore(store.subscribe, store.status, store.status);
}
