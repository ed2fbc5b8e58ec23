// A bridge driven by a test: answers commands from a table and lets the test
// emit events and page messages.
import type { Bridge, UnlistenFn } from "./bridge";

export type CommandHandler = (args: Record<string, unknown>) => unknown | Promise<unknown>;

export interface ScriptedBridge extends Bridge {
  calls: { command: string; args: Record<string, unknown> }[];
  handle(command: string, handler: CommandHandler): void;
  emit(event: string, payload: unknown): void;
  postMessage(data: unknown): void;
  listenerCount(event: string): number;
}

export function scriptedBridge(label: string | null = "main", software = false): ScriptedBridge {
  const handlers = new Map<string, CommandHandler>();
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const messageHandlers = new Set<(data: unknown) => void>();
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
      for (const h of [...messageHandlers]) h(data);
    },
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    windowLabel: () => label,
    isShell: () => label !== null,
    softwareRendering: () => software,
  };
}
