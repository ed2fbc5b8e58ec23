// The myspace room: a handmade music profile page around the playing song,
// with its sections in two columns on a patterned or personal wallpaper.
import { useEffect, useMemo, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { controller, cssUrl, sameFields, useControllerValue } from "../../../common/controller";
import type { ControllerState } from "../../../common/controller/types";
import { coverWall, holdCovered } from "../../../common/scenery";
import {
  ANCHORS, MOODS, PAPERS, PINS, QUESTIONS, SECTION_TITLES, SIZE_CSS, useMusicCard, usePaperStyle, useProfilePage, useSections,
  type MusicCard, type PaperStyle, type ProfilePage, type SectionId, type Sections,
} from "../../../common/profile/records";
import { trackKey } from "../../../common/timeline";
import type { RoomProps } from "../props";
import type { SongSource } from "../../../common/media/song";
import { FavoriteEditor, playingSource } from "./FavoriteEditor";
import { useProfilePictures, type ProfilePictures } from "./pictures";
import { MixtapeList, SectionEditor, songText, type TapeSong } from "./profileSections";
import { Emblem, Sticker } from "./stickers";
import "./profile.css";

const next = (i: number, count: number) => (i + 1) % count;

/** The playing song as a tape entry, or null when nothing playable plays. */
export function tapeSong(state: ControllerState): TapeSong | null {
  const media = state.media;
  if (!media || media.mediaAvailable !== true || !media.title?.trim()) return null;
  const text = songText(media);
  // The key leaves out the session so the song is known again after a restart.
  return text ? { text, key: trackKey({ ...state, _sessionId: undefined }) } : null;
}

/** What the room shows of playback: the playing song (for the mixtape and the favourite) and whether it plays. */
interface Playback { song: TapeSong | null; source: SongSource | null; playing: boolean }

const playbackOf = (state: ControllerState): Playback => ({
  song: tapeSong(state), source: playingSource(state), playing: state.playing,
});

const sameOrBoth = <T extends object>(a: T | null, b: T | null) => a === b || (!!a && !!b && sameFields(a, b));

// The state comes again every second while playing (the position): the room renders only when what it shows changes.
const samePlayback = (a: Playback, b: Playback) =>
  a.playing === b.playing && sameOrBoth(a.song, b.song) && sameOrBoth(a.source, b.source);

function Weave({ picture, profile, pin }: { picture: string | null; profile: ProfilePage; pin: number }) {
  const weave = useRef<HTMLDivElement>(null);
  // The glyphs under the opaque sections never show: hidden, a meter frame or a stamp step inside a section
  // finds none of them to paint. A glyph's ink may spill past its box by about its size.
  useEffect(() => {
    const el = weave.current;
    const page = el?.parentElement;
    if (!el || !page) return undefined;
    return holdCovered(el, () => [...page.querySelectorAll<HTMLElement>(".club-card")], parseFloat(getComputedStyle(el).fontSize) || 0);
  }, [picture]);
  if (picture) {
    const style: CSSProperties = {
      backgroundImage: cssUrl(picture), backgroundSize: SIZE_CSS[profile.size], backgroundPosition: ANCHORS[profile.anchor],
      backgroundRepeat: profile.size >= 2 ? "repeat" : "no-repeat",
    };
    return <div className="club-weave" data-picture="" style={style} aria-hidden="true" />;
  }
  return (
    <div ref={weave} className="club-weave" aria-hidden="true">
      {/* The glyphs are drawn by the style sheet: decoration, never read or contrast-checked as text. */}
      {Array.from({ length: 80 }, (_, i) => <span key={i} data-glyph={i % 2 ? "·✧·" : PINS[pin]} />)}
    </div>
  );
}

interface Parts {
  profile: ProfilePage; setProfile: (p: ProfilePage) => void;
  card: MusicCard; setCard: (c: MusicCard) => void;
  paper: PaperStyle; setPaper: (p: PaperStyle) => void;
  sections: Sections; setSections: (s: Sections) => void;
  pictures: ProfilePictures; playback: Playback;
  jacket: ReactNode; scope: ReactNode; interactive: boolean;
}

/** The room's own parts keep the profile's styling; the jacket and the scope keep the skin's. */
const OWN_STYLE = { "data-composition": "" };

function Section({ id, children }: { id: SectionId; children: ReactNode }) {
  const own = id !== "music" && id !== "meter";
  return (
    <section className="club-card" data-section={id} aria-labelledby={`club-${id}`} {...(own ? OWN_STYLE : {})}>
      <h3 className="club-card-bar" id={`club-${id}`}>{SECTION_TITLES[id]}</h3>
      <div className="club-card-body">{children}</div>
    </section>
  );
}

function SectionBody({ id, p }: { id: SectionId; p: Parts }) {
  const { profile, card, paper, sections } = p;
  switch (id) {
    case "me":
      return (
        <div className="club-me">
          <p className="club-name">{card.name || "My music page"}</p>
          <button type="button" className="club-avatar" aria-label="Cycle profile emblem"
            onClick={() => p.setPaper({ ...paper, pin: next(paper.pin, PINS.length) })}>
            {p.pictures.avatar ? <img src={p.pictures.avatar} alt="" /> : <Emblem index={paper.pin} />}
            <span className="club-avatar-pin" aria-hidden="true">{PINS[paper.pin]}</span>
          </button>
          <p className="club-bio">{card.bio}</p>
          <button type="button" className="club-mood" onClick={() => p.setCard({ ...card, mood: next(card.mood, MOODS.length) })}>
            {`Mood · ${MOODS[card.mood]}`}
          </button>
        </div>
      );
    case "stickers":
      return (
        <div className="club-stickers">
          {profile.pins.map((pin, k) => (
            <button key={k} type="button" aria-label={`Change sticker ${k + 1}`} onClick={() => {
              const pins = [...profile.pins] as ProfilePage["pins"];
              pins[k] = next(pin, PINS.length);
              p.setProfile({ ...profile, pins });
            }}><Sticker index={pin} /></button>
          ))}
        </div>
      );
    case "bulletin":
      return (
        <div className="club-bulletin">
          <h4>My bulletin</h4>
          {profile.notes ? <p className="club-notes">{profile.notes}</p> : null}
          <FavoriteEditor profile={profile} setProfile={p.setProfile} playing={p.playback.source} />
        </div>
      );
    case "survey":
      return (
        <dl className="club-survey">
          {QUESTIONS.map((q, k) => (sections.answers[k] ? (
            <div key={q}><dt>{q}</dt><span aria-hidden="true"> ≫ </span><dd>{sections.answers[k]}</dd></div>
          ) : null))}
        </dl>
      );
    case "music":
      return <div className="club-music">{p.jacket}</div>;
    case "meter":
      return <div className="club-meter">{p.scope}</div>;
    case "mix":
      return <MixtapeList sections={sections} setSections={p.setSections} song={p.playback.song} interactive={p.interactive}
        playing={p.playback.playing} />;
  }
}

const shown = (id: SectionId, p: Parts) => {
  if (id === "mix") return p.sections.showTape;
  if (id === "stickers") return p.profile.showPins;
  if (id === "survey") return p.sections.answers.some(Boolean);
  return true;
};

export function Profile({ visible, jacket, track, controls, scope, clean, suspended, store = controller }: RoomProps) {
  const [profile, setProfile, pageMessage] = useProfilePage();
  const [card, setCard, cardMessage] = useMusicCard();
  const [paper, setPaper, paperMessage] = usePaperStyle();
  const [sections, setSections, sectionsMessage] = useSections();
  const pictures = useProfilePictures();
  const playback = useControllerValue(store, playbackOf, samePlayback);
  const [editing, setEditing] = useState(false);
  const page = useRef<HTMLElement>(null);
  // Every paper is opaque: the window's wall under the page need not be painted under every meter frame.
  useEffect(() => (page.current ? coverWall(page.current) : undefined), []);
  const status = pictures.error || paperMessage || cardMessage || pageMessage || sectionsMessage;
  const parts: Parts = {
    profile, setProfile, card, setCard, paper, setPaper, sections, setSections, pictures, playback, jacket, scope,
    interactive: !clean && !suspended,
  };
  const columns = useMemo(() => ([["profile", sections.profile], ["playlist", sections.playlist]] as const), [sections]);
  const paperName = PAPERS[paper.paper];
  const sticker = PINS[paper.pin];
  return (
    <section ref={page} className="page-press club" aria-label={`${profile.heading || "my music club"}, ${track.title}`}
      data-paper={paper.paper} data-flip={paper.flip ? "true" : "false"} data-music={visible ? "true" : "false"}
      data-palette={profile.palette} data-rest={suspended ? "true" : "false"}>
      <Weave picture={pictures.wallpaper} profile={profile} pin={paper.pin} />
      <header className="club-head" {...OWN_STYLE}>
        <h2 className="club-heading">{profile.heading || "my music club"}</h2>
        <div className="club-strip" inert={clean || undefined}>
          <button type="button" aria-expanded={editing} onClick={() => setEditing((e) => !e)}>{editing ? "Done" : "Edit profile"}</button>
          {/* "Paper ≫ " is drawn by the style sheet so the visible words stay inside the button's name. */}
          <button type="button" className="club-paper" data-cue="Paper ≫ " aria-label={`Change wallpaper, ${paperName}`}
            onClick={() => setPaper({ ...paper, paper: next(paper.paper, PAPERS.length) })}>{paperName}</button>
          <button type="button" aria-label={`Change sticker, ${sticker}`}
            onClick={() => setPaper({ ...paper, pin: next(paper.pin, PINS.length) })}>{`Sticker ≫ ${sticker}`}</button>
          <button type="button" aria-pressed={paper.flip} onClick={() => setPaper({ ...paper, flip: !paper.flip })}>Swap sides</button>
        </div>
      </header>
      {status ? <p className="club-status" role="status" {...OWN_STYLE}>{status}</p> : null}
      {editing ? (
        <SectionEditor inert={clean} profile={profile} setProfile={setProfile} card={card} setCard={setCard} paper={paper}
          setPaper={setPaper} sections={sections} setSections={setSections} pictures={pictures} />
      ) : null}
      <div className="club-columns" data-structure={sections.arrangement}>
        {columns.map(([column, ids]) => (
          <div key={column} className="club-column" data-column={column}>
            {ids.filter((id) => shown(id, parts)).map((id) => (
              <Section key={id} id={id}><SectionBody id={id} p={parts} /></Section>
            ))}
          </div>
        ))}
      </div>
      <div className="club-player">{controls}</div>
    </section>
  );
}

export default Profile;
