// With "?live" in the address this page pretends to run inside the shell: it
// injects the channel the shell would, backed by a small simulated service.
// "apply=N" makes the service apply a seek N ms after it was asked.
import { fakeChannel } from "./fakeChannel";

const query = new URLSearchParams(location.search);

if (query.has("live")) {
  const session = "e2e-session";
  const applyAfter = query.has("apply") ? Number(query.get("apply")) : null;
  let revision = 1;
  let position = 10;

  const snapshot = () => ({
    _sessionId: session,
    _revision: revision,
    available: true,
    volume: 50,
    connection: "ready",
    presets: [10, 25, 50, 100],
    cycleLevels: [10, 25, 50, 75],
    hotkeys: ["", "", "", ""],
    cycleIndex: -1,
    playing: false,
    track: 0,
    artwork: "",
    media: {
      title: "Shared Song",
      artist: "Two Windows",
      album: "One Channel",
      positionSeconds: position,
      durationSeconds: 300,
      connected: true,
      mediaAvailable: true,
      canPlayPause: true,
      canNext: true,
      canPrevious: true,
      canSeek: true,
    },
  });

  const { channel, emit } = fakeChannel("main", async (command, args) => {
    if (command !== "controller_request") throw `Command ${command} not found`;
    const { method, params } = args as { method: string; params: { seconds?: number } };
    if (method === "media.seek" && applyAfter !== null) {
      setTimeout(() => {
        position = params.seconds ?? position;
        revision += 1;
        emit("controller-state", { sessionId: session, revision, data: snapshot() });
      }, applyAfter);
    }
    return snapshot();
  });
  window.__PLINKARD__ = channel;
}
