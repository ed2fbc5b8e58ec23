// A stand-in for the shell, for the built interface to run live in a plain
// browser: the channel the shell injects, answering the controller's state and
// its play/pause toggle, sending frames, and refusing every other command as an
// unknown one.
// Pass `installLiveShell` to page.addInitScript: it must hold everything it uses.
export function installLiveShell(): void {
  const session = "e2e-live";
  const handlers = new Map<number, { event: string; handler: (payload: unknown) => void }>();
  let nextId = 1;
  let revision = 1;
  let playing = true;
  const snapshot = () => ({
    _sessionId: session, _revision: revision, available: true, volume: 50, connection: "ready",
    presets: [10, 25, 50, 100], cycleLevels: [10, 25, 50, 75], hotkeys: ["", "", "", ""], cycleIndex: -1,
    playing, track: 0, artwork: "",
    media: {
      title: "Still Water", artist: "The Paused", album: "Held", positionSeconds: 30, durationSeconds: 300, connected: true,
      mediaAvailable: true, canPlayPause: true, canNext: true, canPrevious: true, canSeek: true,
    },
  });
  const emit = (event: string, payload: unknown) => {
    for (const { event: name, handler } of [...handlers.values()]) if (name === event) handler(payload);
  };
  // Frames at 30 a second, as the service sends them: a pulse while playing, silence while paused.
  setInterval(() => {
    const t = performance.now() / 1000;
    const level = playing ? 0.3 + 0.3 * Math.max(0, Math.sin(t * 6)) : 0;
    const bands = Array.from({ length: 64 }, (_, i) => level * (1 - i / 80));
    const waveform = Array.from({ length: 64 }, (_, i) => (playing ? 0.2 * Math.sin(i / 4 + t * 9) : 0));
    emit("controller-frame", { sessionId: session, frame: { source: "spotify", timestamp: Math.round(t * 1000), bands, waveform } });
  }, 33);
  const invoke = async (command: string, args: Record<string, unknown>) => {
    if (command === "plugin:event|listen" || command === "plugin:event|unlisten") return null;
    if (command !== "controller_request") throw `Command ${command} not found`;
    const method = args.method as string;
    if (method === "media.toggle") {
      playing = !playing;
      revision += 1;
      setTimeout(() => emit("controller-state", { sessionId: session, revision, data: snapshot() }), 0);
      return {};
    }
    if (method === "state.get") return snapshot();
    return {};
  };
  Object.defineProperty(window, "__PLINKARD__", {
    value: Object.freeze({
      label: "main",
      invoke,
      async listen(event: string, handler: (payload: unknown) => void) {
        const id = nextId++;
        handlers.set(id, { event, handler });
        return id;
      },
      async unlisten(_event: string, id: number) { handlers.delete(id); },
      messages: new EventTarget(),
    }),
  });
}
