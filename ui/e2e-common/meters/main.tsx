// Every skin's theme meters side by side on simulated audio, for looking at in a browser.
// ?skins=aero,orbital narrows the skins; &large makes them bigger; &small adds a 60 px high copy.
import { createRoot } from "react-dom/client";
import { createPreviewStore } from "../../src/common/controller";
import { METER_NAMES, ThemeMeter } from "../../src/common/meters";
import { THEME_IDS, type ThemeId } from "../../src/common/theme/themes";

const store = createPreviewStore();
void store.initialize();
const query = new URLSearchParams(location.search);
const wanted = query.get("skins")?.split(",");
const skins = (THEME_IDS as readonly ThemeId[]).filter((s) => !wanted || wanted.includes(s));
const grid = document.getElementById("grid")!;
if (query.has("large")) grid.dataset.large = "";

function App() {
  return (
    <>
      {skins.flatMap((skin) => METER_NAMES[skin].map((name, i) => (
        <div className={query.has("small") ? "cell small" : "cell"} key={`${skin}-${i}`}>
          <div>{skin} · {name}</div>
          <ThemeMeter skin={skin} variant={i} store={store} interactive />
        </div>
      )))}
    </>
  );
}

createRoot(grid).render(<App />);
