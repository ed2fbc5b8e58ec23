// Every skin's theme meters side by side on simulated audio, for looking at in a browser.
// ?skins=aero,orbital narrows the skins; &large makes them bigger; &small adds a 60 px high copy.
import { useEffect, useRef } from "react";
import { createRoot } from "react-dom/client";
import { createPreviewStore } from "../../src/common/controller";
import { LEVELS, METER_NAMES, ThemeMeter, paintTheme, type MeterContext } from "../../src/common/meters";
import { THEME_IDS, type ThemeId } from "../../src/common/theme/themes";

const store = createPreviewStore();
void store.initialize();
const query = new URLSearchParams(location.search);
const wanted = query.get("skins")?.split(",");
const skins = (THEME_IDS as readonly ThemeId[]).filter((s) => !wanted || wanted.includes(s));
const grid = document.getElementById("grid")!;
if (query.has("large")) grid.dataset.large = "";

/** The anime figure held at each stage of a strike: coil, contact, release, rest. */
function Pose({ since }: { since: number }) {
  const ref = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const canvas = ref.current!;
    canvas.width = 300;
    canvas.height = 170;
    const levels = Array.from({ length: LEVELS }, (_, i) => 0.6 - i / 80);
    paintTheme(canvas.getContext("2d") as unknown as MeterContext, 300, 170, "anime", 0, levels, [], 0.3, 0.5, null, { since });
    canvas.dataset.painted = "300x170";
  }, [since]);
  return <div className="cell"><div>anime at {since} ms</div><canvas ref={ref} /></div>;
}

/** One meter alone at a given size, its paints counted in window.__paints (for the benchmark). */
function Bench() {
  const skin = (query.get("skin") ?? "modern") as ThemeId;
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const w = window as unknown as { __paints: number };
    w.__paints = 0;
    const canvas = ref.current!.querySelector("canvas")!;
    const observer = new MutationObserver((records) => { w.__paints += records.length; });
    observer.observe(canvas, { attributes: true, attributeFilter: ["data-painted"] });
    return () => observer.disconnect();
  }, []);
  return (
    <div ref={ref} style={{ width: `${query.get("w") ?? 543}px`, height: `${query.get("h") ?? 180}px` }}>
      <ThemeMeter skin={skin} variant={Number(query.get("variant") ?? 0)} store={store} interactive />
    </div>
  );
}

function App() {
  if (query.has("bench")) return <Bench />;
  if (query.has("poses")) return <>{[30, 100, 250, 2000].map((since) => <Pose key={since} since={since} />)}</>;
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
