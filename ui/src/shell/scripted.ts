// A bridge driven by a test: answers commands from a table and lets the test
// emit events and page messages.
import type { Bridge, UnlistenFn } from "./bridge";

export type CommandHandler = (args: Record<string, unknown>) => unknown | Promise<unknown>;

export interface ScriptedBridge extends Bridge {
  calls: { command: string; args: Record<string, unknown> }[];
  handle(command: string, handler: CommandHandler): void;
  emit(event: string, payload: unknown): void;
  postMessage(data: unknown): void;
  /** Keeps a message for the page's next pull, as the shell keeps the newest frame; `age` is its age then. */
  keepNewest(data: unknown, age?: number): void;
  /** How many times the page pulled. */
  pulls(): number;
  listenerCount(event: string): number;
}

export function scriptedBridge(label: string | null = "main", software = false): ScriptedBridge {
  const handlers = new Map<string, CommandHandler>();
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const messageHandlers = new Set<(data: unknown, age: number) => void>();
  let kept: { data: unknown; age: number } | null = null;
  let pulls = 0;
  const calls: { command: string; args: Record<string, unknown> }[] = [];
  return {
    calls,
    handle: (command, handler) => void handlers.set(command, handler),
    async invoke<T>(command: string, args: Record<string, unknown> = {}) {
      calls.push({ command, args });
      const handler = handlers.get(command);
      if (!handler) throw `Command ${command} not found`;
      return (await handler(args)) as T;
    },
    async listen<T>(event: string, handler: (payload: T) => void): Promise<UnlistenFn> {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      const h = handler as (payload: unknown) => void;
      set.add(h);
      return () => void set.delete(h);
    },
    onPageMessage(handler) {
      messageHandlers.add(handler);
      return () => void messageHandlers.delete(handler);
    },
    emit(event, payload) {
      for (const h of [...(listeners.get(event) ?? [])]) h(payload);
    },
    postMessage(data) {
      for (const h of [...messageHandlers]) h(data, 0);
    },
    keepNewest(data, age = 0) {
      kept = { data, age };
    },
    pullPageMessages() {
      pulls += 1;
      const newest = kept;
      kept = null;
      if (newest) for (const h of [...messageHandlers]) h(newest.data, newest.age);
    },
    pulls: () => pulls,
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    windowLabel: () => label,
    isShell: () => label !== null,
    softwareRendering: () => software,
  };
}
