// The interface's only road to the shell. In the program the shell injects
// `window.__PLINKARD__` at document start; in a plain browser there is none and
// the surfaces fall back to the preview store.

export type UnlistenFn = () => void;

export interface Bridge {
  /** Calls a shell command; rejects with the shell's error text (a string). */
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  /** Listens to a shell event; resolves to the function that stops listening. */
  listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<UnlistenFn>;
  /**
   * Page messages posted straight into this page by the shell ({plinkard, payload}), with the milliseconds
   * since the shell sent one the page read later (0 for one it was handed at once).
   */
  onPageMessage(handler: (data: unknown, age: number) => void): UnlistenFn;
  /**
   * Hands the page-message listeners the newest frame the shell kept for this page instead of sending it,
   * when there is one not read yet. Painters' frame reads call it: frames cost nothing while nothing paints.
   */
  pullPageMessages(): void;
  /** The calling window's label ("main", "mini", "tray", "toast"), or null outside the shell. */
  windowLabel(): string | null;
  /** True when the page runs inside the shell. */
  isShell(): boolean;
  /** True when the shell says there is no GPU: WebGL then runs on the CPU. A plain browser is assumed to have one. */
  softwareRendering(): boolean;
}

/** What the shell injects into every page of its own origin. */
export interface NativeChannel {
  label: string;
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<number>;
  unlisten(event: string, id: number): Promise<void>;
  /** Calls its "message" listeners with an object whose `data` is the posted JSON value. */
  messages: Pick<EventTarget, "addEventListener" | "removeEventListener">;
  /** Gives the "message" listeners the newest frame the shell kept for this page; true when there was one. */
  pull?(): boolean;
  /** No GPU: GL is emulated on the CPU. */
  softwareRendering?: boolean;
}

declare global {
  interface Window {
    __PLINKARD__?: NativeChannel;
  }
}

function ageOf(e: Event): number {
  const age = (e as Event & { age?: unknown }).age;
  return typeof age === "number" && Number.isFinite(age) && age > 0 ? age : 0;
}

function nativeBridge(channel: NativeChannel): Bridge {
  return {
    invoke: <T>(command: string, args: Record<string, unknown> = {}) =>
      channel.invoke(command, args) as Promise<T>,
    async listen<T>(event: string, handler: (payload: T) => void) {
      const id = await channel.listen(event, handler as (payload: unknown) => void);
      let done = false;
      return () => {
        if (done) return;
        done = true;
        void channel.unlisten(event, id).catch(() => undefined);
      };
    },
    onPageMessage(handler) {
      const listener = (e: Event) => handler((e as MessageEvent).data, ageOf(e));
      channel.messages.addEventListener("message", listener);
      return () => channel.messages.removeEventListener("message", listener);
    },
    pullPageMessages: channel.pull ? () => void channel.pull?.() : () => undefined,
    windowLabel: () => channel.label,
    isShell: () => true,
    softwareRendering: () => channel.softwareRendering === true,
  };
}

const browserBridge: Bridge = {
  invoke: (command) => Promise.reject(`Command ${command} not found`),
  listen: async () => () => undefined,
  onPageMessage: () => () => undefined,
  pullPageMessages: () => undefined,
  windowLabel: () => null,
  isShell: () => false,
  softwareRendering: () => false,
};

let override: Bridge | null = null;

export function getBridge(): Bridge {
  if (override) return override;
  const channel = typeof window !== "undefined" ? window.__PLINKARD__ : undefined;
  return channel ? nativeBridge(channel) : browserBridge;
}

/** Tests and the scripted bridge replace the channel; null restores it. */
export function setBridge(bridge: Bridge | null): void {
  override = bridge;
}

export const invoke = <T = unknown>(command: string, args?: Record<string, unknown>) =>
  getBridge().invoke<T>(command, args);
export const listen = <T = unknown>(event: string, handler: (payload: T) => void) =>
  getBridge().listen<T>(event, handler);
export const onPageMessage = (handler: (data: unknown, age: number) => void) => getBridge().onPageMessage(handler);
export const windowLabel = () => getBridge().windowLabel();
export const isShell = () => getBridge().isShell();
export const softwareRendering = () => getBridge().softwareRendering();
