// The home page's own rooms: the Default theme's folio (the print with its
// caption) and the biosphere of the orbital and aero themes (the scope on the
// horizon, the song and controls on the quay).
import { useEffect, useRef } from "react";
import { coverWall, StillBackground, StillBoxes } from "../../../common/scenery";
import type { RoomProps } from "../props";
import "./rooms.css";

export function Folio({ scope, song, controls, track, visible }: RoomProps) {
  return (
    <div className="folio" data-print={visible && scope ? "true" : "false"}>
      {scope ? <figure className="folio-print">{scope}</figure> : null}
      <div className="folio-caption">
        {song}
        {track.album ? <p className="folio-album">{track.album}</p> : null}
        {controls}
      </div>
    </div>
  );
}

/** The sea's boxes under its meter, pictured with the sea: the scope's case and the scope. */
const SEA_BOXES = ".bio-horizon .deck-case, .bio-horizon .deck-scope";

export function Biosphere({ skin, scope, song, controls, fullscreen }: RoomProps) {
  const room = useRef<HTMLDivElement>(null);
  // Its sea or sky is opaque: the window's wall under it need not be painted under every meter frame.
  useEffect(() => (room.current ? coverWall(room.current) : undefined), []);
  return (
    <div ref={room} className={skin === "orbital" ? "biosphere bio-sky" : "biosphere bio-sea"} data-full={fullscreen ? "true" : "false"}>
      {/* The room's gradient, under every meter frame's repaint: pictured once per size; the sea's with the
          backgrounds of the scope and its case, which its meter covers but for its corners. */}
      {skin === "orbital" ? <StillBackground key={skin} /> : <StillBoxes parts={SEA_BOXES} />}
      <div className="bio-horizon">{scope}</div>
      <div className="bio-quay">{song}{controls}</div>
    </div>
  );
}
