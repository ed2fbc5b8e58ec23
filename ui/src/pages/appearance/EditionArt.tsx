// The theme's deck art on the sleeve and the board: the edition art, or the
// compact night sky for the orbital theme.
import { Cosmos, EditionArt as Edition } from "../../common/art";
import type { ThemeId } from "../../common/theme";

export function EditionArt({ theme }: { theme: ThemeId }) {
  return (
    <div className="ap-art" data-art={theme}>
      {theme === "orbital" ? <Cosmos compact /> : <Edition skin={theme} />}
    </div>
  );
}
