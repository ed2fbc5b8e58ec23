// Test doubles for the timeline: a store whose state the test sets, and
// broadcast channels that deliver between trackers of one test.
import type { ControllerAction, ControllerState, ControllerStore, Media } from "../controller/types";
import type { ChannelFactory, ChannelLike } from "./tracker";

export function media(extra: Partial<Media> = {}): Media {
  return {
    title: "Song", artist: "Band", album: "Disc", durationSeconds: 200, positionSeconds: 10,
    connected: true, mediaAvailable: true, canPlayPause: true, canNext: true, canPrevious: true, canSeek: true,
    errorMessage: "", ...extra,
  };
}

export interface FakeStore extends ControllerStore {
  state: ControllerState;
  actions: ControllerAction[];
  set(patch: Partial<ControllerState>): void;
  setPosition(seconds: number): void;
  onDispatch: (action: ControllerAction) => Promise<void> | void;
}

export function fakeStore(mode: "live" | "simulation" = "live"): FakeStore {
  const listeners = new Set<() => void>();
  const store: FakeStore = {
    mode,
    state: {
      volume: 50, available: true, connection: "ready", error: "", presets: [1, 2, 3, 4], hotkeys: ["", "", "", ""],
      cycleLevels: [1, 2, 3, 4], cycleHotkey: "", cycleMode: "separate", cycleIndex: -1, playing: false, track: 0,
      media: media(), _sessionId: "s1",
    },
    actions: [],
    onDispatch: () => undefined,
    snapshot: () => store.state,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    initialize: async () => undefined,
    async dispatch(action) {
      store.actions.push(action);
      await store.onDispatch(action);
    },
    frame: () => ({ source: "spotify", timestamp: 0, bands: [], waveform: [] }),
    set(patch) {
      store.state = { ...store.state, ...patch };
      for (const l of [...listeners]) l();
    },
    setPosition(seconds) {
      store.set({ media: { ...store.state.media!, positionSeconds: seconds } });
    },
  };
  return store;
}

/** Channels of one hub deliver synchronously to every other open channel of the same name. */
export function channelHub() {
  const open = new Set<ChannelLike & { name: string }>();
  const sent: unknown[] = [];
  const factory: ChannelFactory = (name) => {
    const channel = {
      name,
      onmessage: null as ChannelLike["onmessage"],
      postMessage(message: unknown) {
        sent.push(message);
        for (const other of [...open]) {
          if (other !== channel && other.name === name) other.onmessage?.({ data: structuredClone(message) });
        }
      },
      close() {
        open.delete(channel);
      },
    };
    open.add(channel);
    return channel;
  };
  return { factory, sent, openCount: () => open.size };
}
