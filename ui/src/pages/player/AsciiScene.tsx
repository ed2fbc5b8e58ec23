// The terminal-drawn scene of an ASCII entrance or exit, shared by the
// full-screen player's veils and the Settings replay.
import type { CSSProperties } from "react";
import { mibbinArt, orbitArt } from "./ascii";

export function AsciiScene({ kind, exit }: { kind: "ascii-mibbin" | "ascii-orbit"; exit: boolean }) {
  if (kind === "ascii-mibbin") return <pre className="ascii-art" aria-hidden="true">{mibbinArt(exit).join("\n")}</pre>;
  const art = orbitArt(exit);
  return (
    <div className="ascii-orbit" aria-hidden="true">
      {art.rings.map((ring) => (
        <span key={ring.radius} className="orbit-ring" style={{ "--ring": `${ring.radius}px` } as CSSProperties}>
          {[...ring.text].map((ch, i, all) => (
            <i key={i} style={{ transform: `rotate(${(360 * i) / all.length}deg) translateY(-${ring.radius}px)` }}>{ch}</i>
          ))}
        </span>
      ))}
      <b>{art.core}</b>
    </div>
  );
}
