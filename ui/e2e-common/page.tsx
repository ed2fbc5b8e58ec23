// Must come first: the page's store is chosen when the controller module loads.
import "./fakeShell";
import { useEffect } from "react";
import { createRoot } from "react-dom/client";
import { controller, useController, type ControllerAction } from "../src/common/controller";
import { formatTime, PlaybackTimeline } from "../src/common/timeline";

function App() {
  const state = useController();
  useEffect(() => {
    void controller.initialize();
  }, []);
  const run = (action: ControllerAction) => () => void controller.dispatch(action).catch(() => undefined);
  return (
    <main>
      <p id="mode">{controller.mode}</p>
      <p id="connection">{state.connection ?? "none"}</p>
      <p id="title">{state.media?.title ?? ""}</p>
      <p id="playing">{state.playing ? "playing" : "paused"}</p>
      <p id="position">{formatTime(state.media?.positionSeconds ?? 0)}</p>
      <button onClick={run({ type: "previous" })}>Previous</button>
      <button onClick={run({ type: "playPause" })}>Play or pause</button>
      <button onClick={run({ type: "next" })}>Next</button>
      <PlaybackTimeline />
    </main>
  );
}

createRoot(document.getElementById("root")!).render(<App />);
