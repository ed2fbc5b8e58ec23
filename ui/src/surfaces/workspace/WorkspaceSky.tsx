// The orbital theme's workspace wallpaper: the night sky behind the frame.
import { useEffect, useRef } from "react";
import { Cosmos } from "../../common/art";
import { holdWallHoles } from "../../common/scenery";
import { useTheme } from "../../common/theme";

function Sky() {
  const wall = useRef<HTMLDivElement>(null);
  // Left out where an opaque room covers it.
  useEffect(() => (wall.current ? holdWallHoles(wall.current) : undefined), []);
  return <div ref={wall} className="workspace-sky" aria-hidden="true"><Cosmos /></div>;
}

export function WorkspaceSky() {
  const theme = useTheme();
  return theme === "orbital" ? <Sky /> : null;
}
