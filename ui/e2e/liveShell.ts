// A stand-in for the shell, for the built interface to run live in a plain
// browser: the channel the shell injects, answering the controller's state and
// its play/pause toggle, and refusing every other command as an unknown one.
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
