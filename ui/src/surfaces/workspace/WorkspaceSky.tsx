// The orbital theme's workspace wallpaper: the night sky behind the frame.
import { Cosmos } from "../../common/art";
import { useTheme } from "../../common/theme";

export function WorkspaceSky() {
  const theme = useTheme();
  if (theme !== "orbital") return null;
  return <div className="workspace-sky" aria-hidden="true"><Cosmos /></div>;
}
