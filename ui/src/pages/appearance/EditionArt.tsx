// The theme's deck art on the sleeve and the board: the theme's jacket (the
// title plates, the night sky, …) or its edition art, still.
import type { ThemeId } from "../../common/theme";
import { Jacket } from "../stage/art";
import type { ShownTrack } from "./track";

const NO_TRACK = { title: "", artist: "", album: "", artwork: "" };

export function EditionArt({ theme, track }: { theme: ThemeId; track?: ShownTrack }) {
  const shown = track ? { title: track.title, artist: track.artist, album: track.album, artwork: track.artwork } : NO_TRACK;
  return (
    <div className="ap-art" data-art={theme}>
      <Jacket skin={theme} track={shown} playing={false} progress={null} interactive={false} />
    </div>
  );
}
