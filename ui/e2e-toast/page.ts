// The toast window's page on a scripted shell: the test emits events through
// window.__toast and sets what "notification_ready" answers before the page loads.
import type { NativeChannel } from "../src/shell/bridge";
import { startPage } from "../src/shell/page";

type Handler = (payload: unknown) => void;

interface ToastTestHooks {
  calls: { command: string; args: Record<string, unknown> }[];
  emit(event: string, payload: unknown): void;
  listeners(event: string): number;
}

declare global {
  interface Window {
    __toast: ToastTestHooks;
    __readyAnswer?: unknown;
  }
}

const listeners = new Map<number, { event: string; handler: Handler }>();
let nextId = 1;
const calls: ToastTestHooks["calls"] = [];

const channel: NativeChannel = {
  label: "toast",
  async invoke(command, args) {
    calls.push({ command, args });
    if (command === "notification_ready") return window.__readyAnswer ?? null;
    throw `Command ${command} not found`;
  },
  async listen(event, handler) {
    const id = nextId++;
    listeners.set(id, { event, handler });
    return id;
  },
  async unlisten(_event, id) {
    listeners.delete(id);
  },
  messages: new EventTarget(),
};

window.__PLINKARD__ = channel;
window.__toast = {
  calls,
  emit(event, payload) {
    for (const l of [...listeners.values()]) if (l.event === event) l.handler(payload);
  },
  listeners: (event) => [...listeners.values()].filter((l) => l.event === event).length,
};

void startPage(document.getElementById("root")!, "?surface=toast");
