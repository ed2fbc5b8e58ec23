// The themed parts of the myspace scene "Mixtape wall" and the xp scene
// "Hillside radio", drawn from the same profile and desktop records as their
// rooms. Every choice made here is the scene's own and is not stored.
import { useRef, useState } from "react";
import { controller, cssUrl } from "../../../common/controller";
import { ThemeMeter } from "../../../common/meters";
import {
  MOODS, PAPERS, PINS, QUESTIONS, useMusicCard, usePaperStyle, useProfilePage, useSections,
} from "../../../common/profile/records";
import type { StageProps } from "../props";
import { TapTempo } from "../xp/panes";
import { SignalLoopHost, SignalWindow } from "../xp/SignalWindow";
import { PICTURE_MODES, useWallpaper } from "../xp/wallpaper";
import { WallpaperView } from "../xp/WallpaperView";
import { useProfilePictures } from "./pictures";
import { Emblem, Sticker } from "./stickers";
import "./personal.css";

const interactiveOf = (p: StageProps) => !p.suspended && !p.editing && !p.clean;

/** The wallpaper steps: the papers, with the profile picture first when there is one. */
export function wallSteps(hasPicture: boolean): (number | "picture")[] {
  const papers = PAPERS.map((_, i) => i);
  return hasPicture ? ["picture", ...papers] : papers;
}

function WallPaper(props: StageProps) {
  const [profile] = useProfilePage();
  const [paper] = usePaperStyle();
  const { wallpaper } = useProfilePictures();
  const [chosen, setChosen] = useState<number | "picture" | null>(null);
  const steps = wallSteps(!!wallpaper);
  const current = chosen !== null && steps.includes(chosen) ? chosen : wallpaper ? "picture" : paper.paper;
  const advance = () => setChosen(steps[(steps.indexOf(current) + 1) % steps.length]);
  const picture = current === "picture" ? wallpaper : null;
  return (
    <div className="wall-paper" data-print={current} data-palette={profile.palette}>
      {picture ? <div className="wall-picture" aria-hidden="true" style={{ backgroundImage: cssUrl(picture) }} /> : (
        <div className="wall-cells" aria-hidden="true">
          {Array.from({ length: 144 }, (_, i) => <span key={i} data-glyph={i % 2 ? PINS[paper.pin] : "✧"} />)}
        </div>
      )}
      {interactiveOf(props) ? (
        <button type="button" className="wall-change" aria-label="Change room wallpaper" onClick={advance}>
          <span>{current === "picture" ? "My wallpaper" : PAPERS[current]}</span> <span aria-hidden="true">»</span>
        </button>
      ) : null}
    </div>
  );
}

function WallBook(props: StageProps) {
  const [profile] = useProfilePage();
  const [card] = useMusicCard();
  const [paper] = usePaperStyle();
  const [sections] = useSections();
  const { avatar } = useProfilePictures();
  const [mood, setMood] = useState<number | null>(null);
  const [pins, setPins] = useState<number[] | null>(null);
  const [note, setNote] = useState(0);
  const interactive = interactiveOf(props);
  const shownMood = mood ?? card.mood;
  const shownPins = pins ?? profile.pins;
  const favorite = profile.record ? [profile.record.title, profile.record.artist].filter(Boolean).join(" · ") : profile.favorite;
  const mixTitle = sections.title || "My mixtape";
  const notes = [
    { label: "About me", text: card.bio },
    { label: "My bulletin", text: profile.notes },
    { label: "Favorite song", text: favorite },
    ...QUESTIONS.map((q, k) => ({ label: q, text: sections.answers[k] })),
    ...(sections.showTape ? sections.tape.map((text, i) => ({ label: `${mixTitle} · ${i + 1}`, text })) : []),
  ].filter((n) => n.text);
  const at = notes.length ? note % notes.length : 0;
  const shown = notes[at];
  const moodText = `Mood · ${MOODS[shownMood]}`;
  return (
    <div className="wall-book" data-palette={profile.palette} data-pins={shownPins.join("")}>
      <p className="wall-heading">{profile.heading || "my music club"}</p>
      <div className="wall-me">
        <span className="wall-avatar">{avatar ? <img src={avatar} alt="" /> : <Emblem index={paper.pin} />}</span>
        <div>
          <p className="wall-name">{card.name || "My music page"}</p>
          {interactive ? (
            <button type="button" className="wall-mood" aria-label={`Change room mood, ${moodText}`}
              onClick={() => setMood((shownMood + 1) % MOODS.length)}>{moodText}</button>
          ) : <p className="wall-mood">{moodText}</p>}
        </div>
      </div>
      {shown ? (
        <div className="wall-note">
          <p className="wall-note-label">{shown.label}</p>
          <p className="wall-note-text">{shown.text}</p>
          {interactive && notes.length > 1 ? (
            <button type="button" className="wall-next" aria-label={`Next profile note, ${shown.label}`}
              onClick={() => setNote(at + 1)}>{`${at + 1}/${notes.length} »`}</button>
          ) : null}
        </div>
      ) : null}
      <div className="wall-stickers">
        {shownPins.map((pin, k) => (interactive ? (
          <button key={k} type="button" aria-label={`Change room sticker ${k + 1}`} onClick={() => {
            const nextPins = [...shownPins];
            nextPins[k] = (pin + 1) % PINS.length;
            setPins(nextPins);
          }}><Sticker index={pin} /></button>
        ) : <Sticker key={k} index={pin} />))}
      </div>
    </div>
  );
}

function Landscape() {
  return (
    <svg className="radio-land" viewBox="0 0 1600 900" preserveAspectRatio="xMidYMax slice" aria-hidden="true">
      <g className="radio-clouds">
        {[[260, 170, 1], [820, 120, 1.3], [1310, 210, 0.9]].map(([x, y, s]) => (
          <g key={x} transform={`translate(${x} ${y}) scale(${s})`}>
            <ellipse cx="0" cy="0" rx="90" ry="34" /><ellipse cx="-60" cy="14" rx="56" ry="26" /><ellipse cx="64" cy="12" rx="62" ry="28" />
          </g>
        ))}
      </g>
      <path className="radio-distant" d="M0 520C220 430 420 470 640 440S1080 380 1300 430 1520 470 1600 450V900H0Z" />
      <path className="radio-field" d="M0 600C260 520 520 580 780 540S1260 500 1600 560V900H0Z" />
      <path className="radio-bank" d="M0 700C300 640 560 700 900 660S1380 640 1600 690V900H0Z" />
      <path className="radio-trail" d="M760 900C790 820 860 770 980 730S1120 690 1180 672L1200 680C1140 700 1040 740 960 790S850 860 840 900Z" />
      {[[1440, 452, 0.8], [1490, 446, 0.62], [1530, 450, 0.5]].map(([x, y, s]) => (
        <g key={x} className="radio-turbine" transform={`translate(${x} ${y}) scale(${s})`}>
          <path className="radio-mast" d="M-3 0L-6 120H6L3 0Z" />
          <g className="radio-rotor">
            <path d="M0 0L-4 -62L4 -62Z" /><path d="M0 0L-4 -62L4 -62Z" transform="rotate(120)" />
            <path d="M0 0L-4 -62L4 -62Z" transform="rotate(240)" />
          </g>
          <circle r="5" />
        </g>
      ))}
    </svg>
  );
}

function RadioHills(props: StageProps) {
  const wallpaper = useWallpaper();
  const [dusk, setDusk] = useState(false);
  const { mode } = wallpaper.record;
  const pictured = mode === "vale" || mode === "stamp" || (PICTURE_MODES.includes(mode) && !!wallpaper.picture);
  return (
    <div className="radio-hills" data-dusk={dusk ? "true" : "false"}>
      {pictured ? <WallpaperView record={wallpaper.record} picture={wallpaper.picture} /> : <Landscape />}
      <div className="radio-light" aria-hidden="true" />
      {interactiveOf(props) ? (
        <button type="button" className="radio-dusk" aria-pressed={dusk} onClick={() => setDusk((d) => !d)}>Dusk</button>
      ) : null}
    </div>
  );
}

function RadioSignal(props: StageProps) {
  const box = useRef<HTMLDivElement>(null);
  return (
    <div ref={box} className="radio-signal">
      <SignalLoopHost store={props.store ?? controller} suspended={props.suspended} desk={box} intensity={props.intensity} motion={props.motion}>
        <SignalWindow tool={props.index === 1 ? "pulse" : "garden"} store={props.store ?? controller} covered={false}
          suspended={props.suspended} desk={box} scene interactive={interactiveOf(props)} />
      </SignalLoopHost>
    </div>
  );
}

export function Personal(props: StageProps) {
  const { scene, part } = props;
  if (scene.id === "xp") {
    if (part === "environment") return <RadioHills {...props} />;
    if (part === "detail") {
      return (
        <div className="radio-tempo">
          <h3>Tap Tempo</h3>
          <TapTempo interactive={interactiveOf(props)} />
        </div>
      );
    }
    return <RadioSignal key={props.index} {...props} />;
  }
  if (part === "environment") return <WallPaper {...props} />;
  if (part === "detail") return <WallBook {...props} />;
  return (
    <div className="wall-meter">
      <ThemeMeter skin="myspace" variant={props.index} motion={props.motion} gain={props.intensity} suspended={props.suspended}
        store={props.store} />
    </div>
  );
}

export default Personal;
