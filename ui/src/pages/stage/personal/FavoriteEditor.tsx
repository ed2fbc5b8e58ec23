// The bulletin's favourite song: taken from playback or entered by hand,
// with an optional cover picture, saved only over the favourite shown.
import { useEffect, useRef, useState } from "react";
import { errorText, runTracked, safeArtwork } from "../../../common/controller";
import type { ControllerState } from "../../../common/controller/types";
import { MAX_SONG_TEXT, SIMPLER_PICTURE, thumbnail, type SongSource } from "../../../common/media/song";
import { favoriteProfile, type ShownFavorite } from "../../../common/profile/favorite";
import type { ProfilePage } from "../../../common/profile/records";

export const PICTURE_UNAVAILABLE = "Picture unavailable.";

/** The playing song as a favourite source, or null when nothing plays. */
export function playingSource(state: ControllerState): SongSource | null {
  const media = state.media;
  if (!media || media.mediaAvailable !== true || !media.title?.trim()) return null;
  return {
    title: media.title, artist: media.artist, album: media.album, id: media.id, durationSeconds: media.durationSeconds,
    artwork: state.artwork,
  };
}

interface Draft { title: string; artist: string; album: string; id?: unknown; durationSeconds?: unknown; artwork: string }

const draftOf = (p: ProfilePage): Draft => (p.record
  ? { title: p.record.title, artist: p.record.artist, album: p.record.album, id: p.record.id,
    durationSeconds: p.record.durationSeconds, artwork: p.record.artwork }
  : { title: "", artist: "", album: "", artwork: "" });

export function FavoriteEditor({ profile, setProfile, playing }: {
  profile: ProfilePage; setProfile: (p: ProfilePage) => void; playing: SongSource | null;
}) {
  const [draft, setDraft] = useState<Draft | null>(null);
  const [error, setError] = useState("");
  const [working, setWorking] = useState(false);
  const serial = useRef(0);
  const alive = useRef(true);
  useEffect(() => () => { alive.current = false; }, []);
  const record = profile.record;

  /** Saves over the favourite shown now; a newer save drops an older one's result. */
  const save = (source: SongSource | null) => {
    const mine = ++serial.current;
    const shown: ShownFavorite = { favorite: profile.favorite, record: profile.record };
    setError("");
    setWorking(true);
    void runTracked(async () => {
      try {
        const next = await favoriteProfile(source, shown);
        if (mine !== serial.current || !alive.current) return;
        setProfile(next);
        setDraft(null);
      } catch (e) {
        if (mine === serial.current && alive.current) setError(errorText(e));
      } finally {
        if (mine === serial.current && alive.current) setWorking(false);
      }
    });
  };

  const cover = (file: File) => {
    if (file.type !== "image/jpeg" && file.type !== "image/png") { setError(PICTURE_UNAVAILABLE); return; }
    setError("");
    void runTracked(async () => {
      try {
        const artwork = await thumbnail(file);
        if (alive.current) setDraft((d) => (d ? { ...d, artwork } : d));
      } catch (e) {
        if (alive.current) setError(e instanceof Error && e.message === SIMPLER_PICTURE ? SIMPLER_PICTURE : PICTURE_UNAVAILABLE);
      }
    });
  };

  const type = (member: "title" | "artist" | "album", value: string) =>
    // A hand-typed song is no longer the one playback named.
    setDraft((d) => (d ? { ...d, [member]: value.slice(0, MAX_SONG_TEXT), id: undefined, durationSeconds: undefined } : d));

  const art = safeArtwork(record?.artwork);
  return (
    <div className="club-favorite" aria-busy={working || undefined}>
      <h4>♥ Favorite song</h4>
      <div className="club-favorite-song">
        {art ? <img className="club-favorite-cover" src={art} alt="" /> : <span className="club-favorite-cover" aria-hidden="true">♫</span>}
        {record || profile.favorite ? (
          <p>
            <strong>{record?.title ?? profile.favorite}</strong>
            {record?.artist ? <span>{record.artist}</span> : null}
            {record?.album ? <span>{record.album}</span> : null}
          </p>
        ) : <p className="club-empty">Pick a song for your page</p>}
      </div>
      {draft ? (
        <form className="club-favorite-form" onSubmit={(e) => { e.preventDefault(); if (draft.title.trim()) save(draft); }}>
          <label className="club-field"><span>Song title</span>
            <input type="text" value={draft.title} maxLength={MAX_SONG_TEXT} onChange={(e) => type("title", e.currentTarget.value)} /></label>
          <label className="club-field"><span>Artist</span>
            <input type="text" value={draft.artist} maxLength={MAX_SONG_TEXT} onChange={(e) => type("artist", e.currentTarget.value)} /></label>
          <label className="club-field"><span>Album</span>
            <input type="text" value={draft.album} maxLength={MAX_SONG_TEXT} onChange={(e) => type("album", e.currentTarget.value)} /></label>
          <label className="club-field"><span>Cover picture</span>
            <input type="file" accept="image/jpeg,image/png"
              onChange={(e) => { const f = e.currentTarget.files?.[0]; e.currentTarget.value = ""; if (f) cover(f); }} /></label>
          <div className="club-keys">
            {draft.artwork ? <button type="button" onClick={() => setDraft({ ...draft, artwork: "" })}>Clear picture</button> : null}
            <button type="submit" disabled={!draft.title.trim() || working}>Save favorite</button>
            <button type="button" onClick={() => { setDraft(null); setError(""); }}>Cancel</button>
          </div>
        </form>
      ) : (
        <div className="club-keys">
          <button type="button" disabled={!playing || working} onClick={() => save(playing)}>Use playing song</button>
          <button type="button" onClick={() => { setDraft(draftOf(profile)); setError(""); }}>
            {record || profile.favorite ? "Edit favorite" : "Enter a song"}
          </button>
          {record || profile.favorite ? (
            <button type="button" disabled={working} onClick={() => save(null)}>Remove favorite</button>
          ) : null}
        </div>
      )}
      {error ? <p className="club-error" role="alert">{error}</p> : null}
    </div>
  );
}
