// The terminal-drawn scene of an ASCII entrance or exit, shared by the
// full-screen player's veils and the Settings replay. `ms` is the transition's
// length: the wave's jump and the rings' spin fit inside it.
import type { CSSProperties } from "react";
import { mibbinArt, orbitArt } from "./ascii";

interface AsciiSceneProps { kind: "ascii-mibbin" | "ascii-orbit"; exit: boolean; ms: number }

export function AsciiScene({ kind, exit, ms }: AsciiSceneProps) {
  const timing = { "--ascii-ms": `${ms}ms` } as CSSProperties;
  if (kind === "ascii-mibbin") {
    const art = mibbinArt(exit);
    return (
      <pre className="ascii-art" data-exit={exit ? "true" : "false"} style={timing} aria-hidden="true">
        <span className="ascii-wave">{art.slice(0, -2).join("\n")}</span>
        {"\n\n"}
        <span className="ascii-face">{art[art.length - 1]}</span>
      </pre>
    );
  }
  const art = orbitArt(exit);
  return (
    <div className="ascii-orbit" data-exit={exit ? "true" : "false"} style={timing} aria-hidden="true">
      {art.rings.map((ring, r) => (
        <span key={ring.radius} className="orbit-ring" style={{ "--ring": `${ring.radius}px`, "--ring-index": r } as CSSProperties}>
          <span className="orbit-track">
            {[...ring.text].map((ch, i, all) => (
              <i key={i} style={{ transform: `rotate(${(360 * i) / all.length}deg) translateY(-${ring.radius}px)` }}>{ch}</i>
            ))}
          </span>
        </span>
      ))}
      <b>{art.core}</b>
    </div>
  );
}
