// The channel the shell injects, faked for a test page: commands go to
// `invoke`, and the page's listeners hear what `emit` sends.
import type { NativeChannel } from "../src/shell/bridge";

export interface FakeChannel {
  channel: NativeChannel;
  emit(event: string, payload: unknown): void;
  /** How many listeners the page holds for `event`. */
  listeners(event: string): number;
}

export function fakeChannel(label: string, invoke: NativeChannel["invoke"]): FakeChannel {
  const handlers = new Map<number, { event: string; handler: (payload: unknown) => void }>();
  let nextId = 1;
  return {
    channel: {
      label,
      invoke,
      async listen(event, handler) {
        const id = nextId++;
        handlers.set(id, { event, handler });
        return id;
      },
      async unlisten(_event, id) {
        handlers.delete(id);
      },
      messages: new EventTarget(),
    },
    emit(event, payload) {
      for (const l of [...handlers.values()]) if (l.event === event) l.handler(payload);
    },
    listeners: (event) => [...handlers.values()].filter((l) => l.event === event).length,
  };
}
