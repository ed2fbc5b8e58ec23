// Every style side by side on simulated audio, for looking at in a browser.
import { createRoot } from "react-dom/client";
import { createPreviewStore } from "../../src/common/controller";
import { STYLES, type Preset } from "../../src/common/presets";
import { Visualizer } from "../../src/common/visualizer";

const store = createPreviewStore();
void store.initialize();
const style = new URLSearchParams(location.search).get("styles");
const shown = style ? STYLES.filter((s) => style.split(",").includes(s)) : STYLES;
const renderer = new URLSearchParams(location.search).get("renderer") === "gpu" ? "gpu" : "canvas";

function App() {
  return (
    <>
      {shown.map((s) => {
        const preset: Preset = {
          name: s, style: s, color: "#6ee7f9", intensity: 1.1, smoothing: 0.4, glow: 0.6,
          tuning: { color2: "#c084fc", gradient: 0.8 }, halo: { center: s === "orbit" || s === "halo" ? "artwork" : "palette", rim: s === "halo" ? "rainbow" : "palette" },
        };
        return (
          <div className="cell" key={s}>
            <div>{s}</div>
            <Visualizer preset={preset} store={store} renderPolicy={{ renderer, quality: "high" }} />
          </div>
        );
      })}
    </>
  );
}

createRoot(document.getElementById("grid")!).render(<App />);
