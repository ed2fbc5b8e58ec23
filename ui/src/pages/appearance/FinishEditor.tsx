// The editor of every theme but "Default": the theme's finish record and its modifiers.
import { RotateCcw } from "lucide-react";
import { useState } from "react";
import { PLACES, PLACE_KEY, usePlace } from "../../common/media";
import { useMeterChoice } from "../../common/meters/choice";
import { isBool, storageLayer, useStoredState, SESSION_ONLY_MESSAGE } from "../../common/storage";
import { defaultFinish, themeInfo, themeStore, type Finish, type ThemeId } from "../../common/theme";
import { Choices, Select, Slider, Switch } from "./controls";
import { EditionArt } from "./EditionArt";
import {
  DENSITY_INFO, DETAIL_NOTES, EFFECT_HIDDEN, LAGOON_MARKS, SKIES, SKY_THUMBS, TYPEFACES, appliedColours, paletteChoices,
} from "./model";
import { CINEMATIC, IMPACT, WALNUT_ROOM_KEY, useInkEffects, useLagoonLight } from "./modifiers";
import type { ShownTrack } from "./track";

export type FinishSection = "Palette" | "Details" | "Modifiers" | "Motion" | "Type & shape";
type Skin = Exclude<ThemeId, "modern">;

interface Props {
  theme: Skin;
  section: FinishSection;
  finish: Finish;
  artwork: readonly string[];
  track: ShownTrack;
}

type Footer = { kind: "saved" } | { kind: "restored" } | { kind: "message"; text: string };

export function FinishEditor({ theme, section, finish, artwork, track }: Props) {
  const name = themeInfo(theme).name;
  const [footer, setFooter] = useState<Footer>({ kind: "saved" });
  const save = (patch: Partial<Finish>) => {
    const text = themeStore().saveFinish(theme, { ...finish, ...patch });
    setFooter(text ? { kind: "message", text } : { kind: "saved" });
  };
  const reset = () => {
    const text = themeStore().saveFinish(theme, defaultFinish(theme));
    setFooter(text ? { kind: "message", text } : { kind: "restored" });
  };
  const showReset = section !== "Modifiers" || theme === "orbital" || theme === "y2k";
  return (
    <section data-skin-panel="" className="ap-panel ap-board" aria-label={`${name} settings`}>
      <header className="ap-panel-head">
        <h2>{name}</h2>
        {showReset && (
          <button type="button" className="ap-secondary" onClick={reset}>
            <RotateCcw size={14} aria-hidden="true" /> Reset {name}
          </button>
        )}
      </header>
      <div className="ap-board-body">
        <figure className="ap-print">
          <EditionArt theme={theme} track={track} />
          <figcaption>
            <strong>{track.title}</strong>
            <span>{track.artist}</span>
          </figcaption>
        </figure>
        <div className="ap-board-fields">
          {section === "Palette" && <PaletteFields theme={theme} finish={finish} artwork={artwork} save={save} />}
          {section === "Details" && <DetailFields theme={theme} finish={finish} save={save} />}
          {section === "Modifiers" && <ModifierFields theme={theme} finish={finish} save={save} />}
          {section === "Motion" && <MotionFields theme={theme} finish={finish} save={save} />}
          {section === "Type & shape" && <TypeFields finish={finish} save={save} />}
        </div>
      </div>
      <footer className="ap-board-foot" role={footer.kind === "message" ? "alert" : "status"}>
        {footer.kind === "message" ? footer.text
          : footer.kind === "restored" ? `${name} settings restored.` : `Saved on this device for ${name} only.`}
      </footer>
    </section>
  );
}

type Save = (patch: Partial<Finish>) => void;

function ColourInput({ label, value, onChange }: { label: string; value: string; onChange(v: string): void }) {
  return (
    <label className="ap-colour-input">
      <input type="color" aria-label={label} value={value.toLowerCase()}
        onChange={(e) => {
          const v = e.currentTarget.value;
          if (/^#[0-9a-f]{6}$/i.test(v)) onChange(v);
        }} />
      <span>{label}</span>
      <code>{value.toUpperCase()}</code>
    </label>
  );
}

function PaletteFields({ theme, finish, artwork, save }: { theme: Skin; finish: Finish; artwork: readonly string[]; save: Save }) {
  const choices = paletteChoices(theme, finish, artwork);
  const applied = appliedColours(theme, finish, artwork);
  return (
    <>
      <div className="ap-field">
        <span className="ap-label" id="ap-theme-palette">Theme palette</span>
        <div className="ap-choices ap-palettes" role="group" aria-labelledby="ap-theme-palette">
          {choices.map((c) => (
            <button key={c.variant} type="button" className="ap-choice" aria-pressed={finish.variant === c.variant}
              onClick={() => save({ variant: c.variant })}>
              <span className="ap-proof" aria-hidden="true">
                <span style={{ background: c.proof[0] }} />
                <span style={{ background: c.proof[1] }} />
              </span>
              <span>{c.name}</span>
            </button>
          ))}
        </div>
      </div>
      {finish.variant === "custom" && (
        <div className="ap-group">
          <ColourInput label="Primary color" value={finish.primary} onChange={(primary) => save({ primary })} />
          <ColourInput label="Secondary color" value={finish.secondary} onChange={(secondary) => save({ secondary })} />
        </div>
      )}
      {finish.variant === "artwork" && <p className="ap-hint">The colors follow each album. Your custom pair stays saved.</p>}
      {finish.variant !== "signature" && (
        <p className="ap-applied">
          <span className="ap-proof" aria-hidden="true">
            <span style={{ background: applied.accent }} />
            <span style={{ background: applied.second }} />
          </span>
          <code>{applied.accent.toUpperCase()}</code> <code>{applied.second.toUpperCase()}</code>
          <span>Adjusted for contrast</span>
        </p>
      )}
    </>
  );
}

const densityOptions = DENSITY_INFO.map((d) => [d.value, d.name] as const);

function DetailFields({ theme, finish, save }: { theme: Skin; finish: Finish; save: Save }) {
  const info = themeInfo(theme);
  const density = DENSITY_INFO.find((d) => d.value === finish.density) ?? DENSITY_INFO[0];
  return (
    <>
      <Slider label={info.intensityLabel} min={0} max={100} value={finish.amount} onChange={(amount) => save({ amount })}
        hint={<>
          {DETAIL_NOTES[theme]}
          {(theme === "ascii" || theme === "risograph") && !finish.fx && <><br />{EFFECT_HIDDEN}</>}
        </>} />
      <Select label="Workspace density" value={finish.density} options={densityOptions}
        onChange={(d) => save({ density: d })} hint={density.description} />
    </>
  );
}

function MotionFields({ theme, finish, save }: { theme: Skin; finish: Finish; save: Save }) {
  return (
    <>
      <Switch label="Theme animation" checked={finish.fx} onChange={(fx) => save({ fx })} />
      <Choices label="Pointer effect"
        choices={[
          { value: "off", label: "Off" },
          { value: "light", label: theme === "orbital" ? "Stellar dust" : "Soft light" },
          { value: "fluid", label: "Water wake" },
        ] as const}
        pressed={(v) => finish.flow === v} onChoose={(flow) => save({ flow })} />
      <Slider label="Effect strength" min={0} max={100} value={finish.strength} disabled={finish.flow === "off"}
        onChange={(strength) => save({ strength })} />
      <p className="ap-hint">Windows reduced motion and controller motion preferences take priority.</p>
    </>
  );
}

function TypeFields({ finish, save }: { finish: Finish; save: Save }) {
  const original = finish.radius < 0;
  return (
    <>
      <Select label="Heading typeface" value={finish.type} options={TYPEFACES} onChange={(type) => save({ type })} />
      <Switch label="Original corners" checked={original} onChange={(on) => save({ radius: on ? -1 : 8 })} />
      {!original && (
        <Slider label="Corner radius" min={0} max={24} value={finish.radius} format={(v) => `${v} px`}
          onChange={(radius) => save({ radius })} />
      )}
    </>
  );
}

function Alert({ text }: { text: string }) {
  return text ? <p className="ap-alert" role="alert">{text}</p> : null;
}

function ModifierFields({ theme, finish, save }: { theme: Skin; finish: Finish; save: Save }) {
  switch (theme) {
    case "y2k":
      return (
        <Choices label="Optical finish"
          choices={[{ value: "ice", label: "Ice" }, { value: "amber", label: "Amber" }] as const}
          pressed={(v) => finish.lens === v} onChoose={(lens) => save({ lens })}
          note="The lens and housing change together in both windows." />
      );
    case "ascii": return <AsciiWorld />;
    case "anime": return <AlbumMotion />;
    case "retro": return <StereoSystem />;
    case "risograph": return <RecordPlayer />;
    case "aero": return <Lagoon />;
    case "orbital":
      return (
        <>
          <Choices label="Planet background" className="ap-skies"
            choices={SKIES.map(([value, label]) => ({ value, label, swatch: SKY_THUMBS[value] }))}
            pressed={(v) => finish.sky === v} onChoose={(sky) => save({ sky })} />
          <Slider label="Shooting stars" min={0} max={100} value={finish.meteors} disabled={!finish.fx}
            onChange={(meteors) => save({ meteors })}
            hint={finish.fx ? undefined : "Turn on theme animation under Motion to see shooting stars."} />
        </>
      );
    default: return null;
  }
}

function AsciiWorld() {
  const [place, setPlace] = usePlace();
  const [error, setError] = useState("");
  return (
    <>
      <Choices label="ASCII world" choices={PLACES.map((p) => ({ value: p, label: p }))}
        pressed={(v) => place === v}
        onChoose={(p) => {
          setPlace(p);
          setError(storageLayer().held(PLACE_KEY) ? SESSION_ONLY_MESSAGE : "");
        }}
        note="Keep the current visualizer and change its surroundings." />
      <Alert text={error} />
    </>
  );
}

function AlbumMotion() {
  const { effects, error, toggle } = useInkEffects();
  return (
    <>
      <Choices label="Album motion"
        choices={[{ value: CINEMATIC, label: "Cinematic Edit" }, { value: IMPACT, label: "Impact Frame" }]}
        pressed={(bit) => (effects & bit) !== 0} onChoose={toggle}
        note="Cut between details of the cover, cut to monochrome on strong accents, or combine both. Turn both off to hold the scene still." />
      <Alert text={error} />
    </>
  );
}

function StereoSystem() {
  const { index, error, setIndex } = useMeterChoice("retro");
  return (
    <>
      <Choices label="Stereo system"
        choices={[{ value: 0, label: "Cassette deck" }, { value: 1, label: "Hi-fi stack" }]}
        pressed={(i) => index === i} onChoose={setIndex}
        note="Use the same equipment at home and in fullscreen." />
      <Alert text={error} />
    </>
  );
}

function RecordPlayer() {
  const [room, setRoom, message] = useStoredState(WALNUT_ROOM_KEY, false, isBool);
  return (
    <>
      <Choices label="Record player"
        choices={[{ value: "console", label: "Console" }, { value: "room", label: "Listening room" }] as const}
        pressed={(v) => (v === "room") === room} onChoose={(v) => setRoom(v === "room")}
        note="The listening room adds lighting, blinds and a personal sleeve cabinet." />
      <Alert text={message} />
    </>
  );
}

function Lagoon() {
  const { light, error, setLight } = useLagoonLight();
  return (
    <>
      <Choices label="Lagoon" choices={LAGOON_MARKS.map(([value, label]) => ({ value, label }))}
        pressed={(v) => light === v} onChoose={setLight}
        note="Drag the sun or moon to keep any light in between. Feed lets you drop crumbs in open water." />
      <Alert text={error} />
    </>
  );
}
