// When a jacket may be played and how far its tape has run.

/** Whether the turntable may be played: the shown track is the playing one (a missing media title or artist matches). */
export function turntableInteractive(shown: { title: string; artist: string }, media: { title?: string | null; artist?: string | null } | null | undefined): boolean {
  if (!media) return true;
  const title = media.title ?? "";
  const artist = media.artist ?? "";
  return (title === "" || title === shown.title) && (artist === "" || artist === shown.artist);
}

/** Progress for the tape jacket: none without a duration. */
export function progressOf(position: number | null | undefined, duration: number | null | undefined): number | null {
  if (typeof duration !== "number" || !Number.isFinite(duration) || duration <= 0) return null;
  const p = typeof position === "number" && Number.isFinite(position) ? position / duration : 0;
  return Math.min(1, Math.max(0, p));
}
