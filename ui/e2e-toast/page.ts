// The toast window's page on a scripted shell: the test emits events through
// window.__toast and sets what "notification_ready" answers before the page loads.
import { fakeChannel } from "../e2e-common/fakeChannel";
import { startPage } from "../src/shell/page";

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

const calls: ToastTestHooks["calls"] = [];
const { channel, emit, listeners } = fakeChannel("toast", async (command, args) => {
  calls.push({ command, args });
  if (command === "notification_ready") return window.__readyAnswer ?? null;
  throw `Command ${command} not found`;
});

window.__PLINKARD__ = channel;
window.__toast = { calls, emit, listeners };

void startPage(document.getElementById("root")!, "?surface=toast");
