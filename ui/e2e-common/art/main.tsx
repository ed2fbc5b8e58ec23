// Every edition drawing and every sky side by side, for looking at in a browser.
import { createRoot } from "react-dom/client";
import { Cosmos, EditionArt } from "../../src/common/art";
import { SKIES, THEME_IDS } from "../../src/common/theme";

const sky = new URLSearchParams(location.search).get("sky");
if (sky) document.documentElement.setAttribute("data-sky", sky);

function App() {
  return (
    <div>
      {THEME_IDS.map((t) => (
        <div className="cell" key={t}>
          <div>{t}</div>
          <div className="frame">{t === "orbital" ? <Cosmos compact /> : <EditionArt skin={t} />}</div>
        </div>
      ))}
      <div className="cell wall"><Cosmos /></div>
    </div>
  );
}

createRoot(document.getElementById("root")!).render(<App />);
(window as { skies?: readonly string[] }).skies = SKIES;
