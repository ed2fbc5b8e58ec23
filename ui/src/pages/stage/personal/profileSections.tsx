// The profile's sections: moving them between the two columns, the mixtape
// built from played songs, the section editor and the mixtape list.
import { useEffect, useRef } from "react";
import { cutText } from "../../../common/controller/checks";
import { apartFromMeterFramesHost } from "../../../common/meters/between";
import { stepAnimations } from "../../../common/motion/stepped";
import {
  ANCHORS, ARRANGEMENTS, FIXED_SECTIONS, LIMITS, PALETTES, QUESTIONS, SECTION_TITLES, SIZES, defaultColumns, defaultPaper,
  type MusicCard, type PaperStyle, type ProfilePage, type SectionId, type Sections,
} from "../../../common/profile/records";
import type { ProfilePictures, ProfileSlot } from "./pictures";

export type Column = "profile" | "playlist";

export const columnOf = (s: Sections, id: SectionId): Column => (s.profile.includes(id) ? "profile" : "playlist");

/** Moves a section one place up (-1) or down (+1) inside its column. */
export function moveSection(s: Sections, id: SectionId, delta: -1 | 1): Sections {
  const column = columnOf(s, id);
  const list = [...s[column]];
  const at = list.indexOf(id);
  const to = at + delta;
  if (at < 0 || to < 0 || to >= list.length) return s;
  [list[at], list[to]] = [list[to], list[at]];
  return { ...s, [column]: list };
}

/** Moves a section to the end of the other column; me, music and meter stay. */
export function switchColumn(s: Sections, id: SectionId): Sections {
  if (FIXED_SECTIONS.includes(id)) return s;
  const from = columnOf(s, id);
  const to: Column = from === "profile" ? "playlist" : "profile";
  return { ...s, [from]: s[from].filter((x) => x !== id), [to]: [...s[to], id] };
}

export const resetSections = (s: Sections): Sections => ({ ...s, ...defaultColumns(), arrangement: 0 });

/** A tape entry: title, artist and album (missing parts left out) cut to 110 characters. */
export function songText(track: { title?: string; artist?: string; album?: string }): string {
  const parts = [track.title, track.artist, track.album].map((p) => (typeof p === "string" ? p.trim() : "")).filter(Boolean);
  return cutText(parts.join(" · "), LIMITS.song);
}

/** The recordings beside the tape, one key per song ("" for songs kept before keys were). */
const recordingsOf = (s: Sections): string[] => s.tape.map((_, i) => s.recordings?.[i] ?? "");

export const onTape = (s: Sections, key: string | null): boolean => !!key && recordingsOf(s).includes(key);

export function addSong(s: Sections, text: string, key: string): Sections {
  if (!text || s.tape.length >= LIMITS.songs || onTape(s, key) || key.length > LIMITS.key) return s;
  return { ...s, tape: [...s.tape, text], recordings: [...recordingsOf(s), key] };
}

export function moveSongUp(s: Sections, i: number): Sections {
  if (i <= 0 || i >= s.tape.length) return s;
  const tape = [...s.tape];
  const keys = recordingsOf(s);
  [tape[i - 1], tape[i]] = [tape[i], tape[i - 1]];
  [keys[i - 1], keys[i]] = [keys[i], keys[i - 1]];
  return { ...s, tape, recordings: keys };
}

export function removeSong(s: Sections, i: number): Sections {
  if (i < 0 || i >= s.tape.length) return s;
  return { ...s, tape: s.tape.filter((_, k) => k !== i), recordings: recordingsOf(s).filter((_, k) => k !== i) };
}

/** A1–A4 on the first side, B1–B4 on the second. */
export const sideLabel = (i: number) => (i < 4 ? `A${i + 1}` : `B${i - 3}`);

export function addLabel(s: Sections, key: string | null): string {
  const count = ` (${s.tape.length}/${LIMITS.songs})`;
  if (onTape(s, key)) return `On tape${count}`;
  if (s.tape.length >= LIMITS.songs) return `Tape full${count}`;
  return `Add this song to my list${count}`;
}

/** The playing song, when one can go on the tape. */
export interface TapeSong { text: string; key: string }

/** How often the turning reels look for a display frame the meters leave free: they turn in each one. */
const REEL_LOOKS = 60;

export function MixtapeList({ sections, setSections, song, interactive, playing = false }: {
  sections: Sections; setSections: (s: Sections) => void; song: TapeSong | null; interactive: boolean; playing?: boolean;
}) {
  const key = song?.key ?? null;
  const full = sections.tape.length >= LIMITS.songs;
  const tape = useRef<HTMLDivElement>(null);
  // Each turn of a reel repaints the cassette: turned in display frames of their own, the reels are not painted as
  // one box with the meter, or with the sidebar's steps across the page, and everything between them.
  useEffect(() => {
    const el = tape.current;
    return el ? stepAnimations(el, REEL_LOOKS, apartFromMeterFramesHost) : undefined;
  }, []);
  return (
    <div className="club-mix">
      <p className="club-mix-title"><span aria-hidden="true">◉‿◉</span> {sections.title || "My mixtape"}</p>
      <div className="club-tape" ref={tape} aria-hidden="true" data-live={playing ? "true" : "false"}><i /><i /></div>
      {sections.tape.length > 0 ? (
        <ol className="club-songs">
          {sections.tape.map((text, i) => (
            <li key={`${i}:${text}`} data-side={i < 4 ? "A" : "B"}>
              <span className="club-side">{sideLabel(i)}</span>
              <span className="club-song">{text}</span>
              {interactive ? (
                <span className="club-song-keys">
                  {i > 0 ? (
                    <button type="button" aria-label={`Move song ${i + 1} up`} onClick={() => setSections(moveSongUp(sections, i))}>▲</button>
                  ) : null}
                  <button type="button" aria-label={`Remove song ${i + 1}`} onClick={() => setSections(removeSong(sections, i))}>×</button>
                </span>
              ) : null}
            </li>
          ))}
        </ol>
      ) : <p className="club-empty">Play a song and add it to side A.</p>}
      {interactive ? (
        <button type="button" className="club-add" disabled={!song || full || onTape(sections, key)}
          onClick={() => song && setSections(addSong(sections, song.text, song.key))}>{addLabel(sections, key)}</button>
      ) : null}
    </div>
  );
}

export interface EditorProps {
  profile: ProfilePage;
  setProfile: (p: ProfilePage) => void;
  card: MusicCard;
  setCard: (c: MusicCard) => void;
  paper: PaperStyle;
  setPaper: (p: PaperStyle) => void;
  sections: Sections;
  setSections: (s: Sections) => void;
  pictures: ProfilePictures;
}

function Field({ label, value, max, onChange }: { label: string; value: string; max: number; onChange: (v: string) => void }) {
  return (
    <label className="club-field"><span>{label}</span>
      <input type="text" value={value} maxLength={max} onChange={(e) => onChange(cutText(e.currentTarget.value, max))} />
    </label>
  );
}

function Choice({ label, names, value, onChange }: { label: string; names: readonly string[]; value: number; onChange: (v: number) => void }) {
  return (
    <label className="club-field"><span>{label}</span>
      <select value={value} onChange={(e) => onChange(Number(e.currentTarget.value))}>
        {names.map((n, i) => <option key={n} value={i}>{n}</option>)}
      </select>
    </label>
  );
}

function PictureInput({ label, slot, pictures }: { label: string; slot: ProfileSlot; pictures: ProfilePictures }) {
  return (
    <div className="club-picture">
      <label className="club-field"><span>{label}</span>
        <input type="file" accept="image/jpeg,image/png" disabled={pictures.saving}
          onChange={(e) => { const f = e.currentTarget.files?.[0]; e.currentTarget.value = ""; if (f) pictures.replace(slot, f); }} />
      </label>
      {pictures[slot] ? (
        <button type="button" disabled={pictures.saving} onClick={() => pictures.replace(slot, null)}>{`Remove ${slot}`}</button>
      ) : null}
    </div>
  );
}

function SectionMover({ sections, setSections }: Pick<EditorProps, "sections" | "setSections">) {
  const columns: [Column, string][] = [["profile", "Profile column"], ["playlist", "Music column"]];
  return (
    <details className="club-disclosure">
      <summary>Move sections</summary>
      {columns.map(([column, name]) => (
        <div key={column} className="club-column-list" role="group" aria-label={name}>
          <h5>{name}</h5>
          <ol>
            {sections[column].map((id, i, list) => {
              const title = SECTION_TITLES[id];
              return (
                <li key={id}>
                  <span>{title}</span>
                  {FIXED_SECTIONS.includes(id) ? null : (
                    <button type="button" aria-label={`Switch column for ${title}`} onClick={() => setSections(switchColumn(sections, id))}>Swap</button>
                  )}
                  <button type="button" aria-label={`Move ${title} up`} disabled={i === 0}
                    onClick={() => setSections(moveSection(sections, id, -1))}>▲</button>
                  <button type="button" aria-label={`Move ${title} down`} disabled={i === list.length - 1}
                    onClick={() => setSections(moveSection(sections, id, 1))}>▼</button>
                </li>
              );
            })}
          </ol>
        </div>
      ))}
      <button type="button" onClick={() => setSections(resetSections(sections))}>Reset sections</button>
    </details>
  );
}

/** "Edit profile": texts, pictures and paper, layout and the music survey. */
export function SectionEditor(props: EditorProps & { inert: boolean }) {
  const { profile, setProfile, card, setCard, paper, setPaper, sections, setSections, pictures } = props;
  const answer = (k: number, v: string) => {
    const answers = [...sections.answers] as Sections["answers"];
    answers[k] = v;
    setSections({ ...sections, answers });
  };
  return (
    <section className="club-editor" aria-label="Edit profile" inert={props.inert || undefined} data-composition="">
      <fieldset>
        <legend>Profile and page</legend>
        <Field label="Page heading" value={profile.heading} max={LIMITS.heading} onChange={(heading) => setProfile({ ...profile, heading })} />
        <Field label="Profile name" value={card.name} max={LIMITS.name} onChange={(name) => setCard({ ...card, name })} />
        <Field label="Biography" value={card.bio} max={LIMITS.bio} onChange={(bio) => setCard({ ...card, bio })} />
        <Field label="Bulletin" value={profile.notes} max={LIMITS.notes} onChange={(notes) => setProfile({ ...profile, notes })} />
        <Field label="Mixtape title" value={sections.title} max={LIMITS.title} onChange={(title) => setSections({ ...sections, title })} />
      </fieldset>
      <fieldset>
        <legend>Pictures and paper</legend>
        <PictureInput label="Profile picture" slot="avatar" pictures={pictures} />
        <PictureInput label="Page background" slot="wallpaper" pictures={pictures} />
        <Choice label="Color" names={PALETTES} value={profile.palette} onChange={(palette) => setProfile({ ...profile, palette })} />
        <Choice label="Background size" names={SIZES} value={profile.size} onChange={(size) => setProfile({ ...profile, size })} />
        <Choice label="Position" names={ANCHORS} value={profile.anchor} onChange={(anchor) => setProfile({ ...profile, anchor })} />
        <button type="button" onClick={() => {
          setProfile({ ...profile, palette: 0, pins: [0, 1, 2, 3] });
          setPaper({ ...paper, pin: defaultPaper().pin, paper: defaultPaper().paper });
        }}>Reset colors and stickers</button>
      </fieldset>
      <fieldset>
        <legend>Layout and content</legend>
        <label className="club-check"><input type="checkbox" checked={profile.showPins}
          onChange={(e) => setProfile({ ...profile, showPins: e.currentTarget.checked })} /> Show sticker book</label>
        <Choice label="Page layout" names={ARRANGEMENTS} value={sections.arrangement}
          onChange={(arrangement) => setSections({ ...sections, arrangement })} />
        <label className="club-check"><input type="checkbox" checked={sections.showTape}
          onChange={(e) => setSections({ ...sections, showTape: e.currentTarget.checked })} /> Show mixtape</label>
        <SectionMover sections={sections} setSections={setSections} />
        <details className="club-disclosure">
          <summary>Music survey</summary>
          {QUESTIONS.map((q, k) => <Field key={q} label={q} value={sections.answers[k]} max={LIMITS.answer} onChange={(v) => answer(k, v)} />)}
          <button type="button" onClick={() => setSections({ ...sections, answers: ["", "", "", ""] })}>Clear survey</button>
        </details>
      </fieldset>
    </section>
  );
}
