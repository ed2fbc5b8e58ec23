// The xp desktop on the preview store, for looking at and clicking in a browser.
import { createRoot } from "react-dom/client";
import { createPreviewStore, useControllerState } from "../../src/common/controller";
import { Workstation } from "../../src/pages/stage/xp/Workstation";
import { raise } from "../../src/pages/stage/xp/windows";
import { defaultLayout, desktopKey, isWindowId } from "../../src/pages/stage/xp/xpPaper";

const store = createPreviewStore();
void store.initialize();
const query = new URLSearchParams(location.search);
// ?open=pulse starts with that tool open in front as well.
const opened = query.get("open");
if (isWindowId(opened)) localStorage.setItem(desktopKey("home"), JSON.stringify(raise(defaultLayout(), opened)));

function App() {
  const state = useControllerState(store);
  const media = state.media;
  const track = { title: media?.title ?? "", artist: media?.artist ?? "", album: media?.album ?? "", artwork: state.artwork ?? "" };
  return (
    <Workstation track={track} visible={!query.has("noscopes")} fullscreen={query.has("full")} clean={false} suspended={false}
      store={store} controls={<span>Transport</span>} />
  );
}

createRoot(document.getElementById("root")!).render(<App />);
