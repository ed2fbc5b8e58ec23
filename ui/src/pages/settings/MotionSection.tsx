// "Interface": motion and flow, the tutorial, the sidebar picture and the intro.
import { useRef, useState, useSyncExternalStore, type ChangeEvent } from "react";
import { runTracked } from "../../common/controller";
import { useReducedMotion } from "../../common/motion";
import { DEFAULT_EXPERIENCE, INTRO_PALETTES, INTRO_STYLES, introColours, type IntroPalette, type IntroStyle } from "../../common/storage";
import { tutorial } from "../../shell/tutorial";
import { MibbinImage, prepareMibbinPicture, saveMibbinPicture, useMibbinPicture } from "../../common/mascot/MibbinImage";
import { Select, SettingsGroup, Slider, Switch } from "./controls";
import { useExperienceEdit } from "./edit";
import { SidebarExpression } from "./expression";

export const MOTION_HINT_ON = "On by default. Turning this off limits theme visualizers to 5 FPS and disables effects like the Y2K gloss sweep. Regular visualizers keep their usual frame rate.";
export const MOTION_HINT_OFF = "Theme visualizers are limited to 5 FPS and the Y2K gloss sweep is off. Turn interface animations back on to restore both. Regular visualizers keep their usual frame rate.";

const STYLE_FACES: Record<IntroStyle, string> = { shuffle: "? ? ?", mibbin: "ฅ^•ﻌ•^ฅ", dj: "[=^.^=]", orbit: "" };
const COLOUR_NAMES = ["Title", "Light", "Accent", "Glow"];

export function introReplayState(enabled: boolean, reduced: boolean): string {
  if (!enabled) return "Interface animations are off";
  if (reduced) return "Windows has reduced motion enabled";
  return "7 seconds · Click or press Esc to skip";
}

function TutorialButtons() {
  const progress = useSyncExternalStore(tutorial.subscribe, tutorial.progress, tutorial.progress);
  const saved = useSyncExternalStore(tutorial.subscribe, tutorial.progressSaved, tutorial.progressSaved);
  const paused = progress?.status === "paused";
  return (
    <div className="settings-row">
      <button type="button" className="settings-button" data-tutorial-launch={paused ? "resume" : "replay"}
        onClick={() => window.dispatchEvent(new Event("qrv2-open-tutorial"))}>
        {paused ? "Resume tutorial" : "Replay tutorial"}
      </button>
      {!saved && <p className="settings-hint">Tutorial progress is available in this window only.</p>}
    </div>
  );
}

const READ_FAILED = "Could not read that picture. Try a different file.";
const SAVE_FAILED = "Cannot save the picture change. Check available storage and try again.";

function SidebarPicture() {
  const picture = useMibbinPicture();
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState("");
  const latest = useRef(0);
  const file = useRef<HTMLInputElement>(null);

  const change = (make: () => Promise<string | null | { error: string }>) => {
    const mine = ++latest.current;
    setSaving(true);
    setError("");
    void runTracked(async () => {
      let source: string | null | { error: string };
      try {
        source = await make();
      } catch (e) {
        source = { error: e instanceof Error && e.message ? e.message : READ_FAILED };
      }
      if (mine !== latest.current) return;
      if (source !== null && typeof source === "object") {
        setError(source.error || READ_FAILED);
        return;
      }
      const text = await saveMibbinPicture(source);
      if (mine === latest.current && text) setError(SAVE_FAILED);
    }).finally(() => {
      if (mine === latest.current) setSaving(false);
    });
  };

  const onFile = (e: ChangeEvent<HTMLInputElement>) => {
    const chosen = e.currentTarget.files?.[0];
    e.currentTarget.value = "";
    if (!chosen) return;
    change(async () => {
      const prepared = await prepareMibbinPicture(chosen);
      return prepared.ok ? prepared.source : { error: prepared.error };
    });
  };

  const shownError = error || picture.error || "";
  const status = saving ? "Saving…" : shownError || (picture.source ? "Using your picture." : "Using Mibbin.");
  return (
    <SettingsGroup title="Sidebar picture"
      hint="Replaces Mibbin in the sidebar, intro, fullscreen and tray controls where shown. Choose a PNG or JPEG up to 8 MiB and 16 megapixels. Plinkard saves a square crop on this device.">
      <div className="settings-picture">
        <MibbinImage className="settings-picture-thumb" />
        <input ref={file} type="file" accept="image/png,image/jpeg" className="visually-hidden" tabIndex={-1}
          aria-hidden="true" data-search-skip="" onChange={onFile} />
        <button type="button" className="settings-button" onClick={() => file.current?.click()}>Choose image</button>
        <button type="button" className="settings-button" disabled={!picture.canRestore || saving}
          onClick={() => change(async () => null)}>Restore Mibbin</button>
        <p className="settings-status" role={shownError ? "alert" : "status"}>{status}</p>
      </div>
    </SettingsGroup>
  );
}

export function MotionSection() {
  const [settings, edit] = useExperienceEdit();
  const reduced = useReducedMotion();
  const m = settings.motion;
  const on = m.enabled;
  const allowed = on && !reduced;
  const palette = m.introPalette ?? "rose";
  const setMotion = (patch: Partial<typeof m>) => edit((s) => ({ ...s, motion: { ...s.motion, ...patch } }));
  const colours = introColours(m);

  return (
    <SettingsGroup title="Motion & flow" hint="Transitions for pages, menus and feedback.">
      <Switch label="Enable interface animations" checked={on} onChange={(v) => setMotion({ enabled: v })}
        hint={on ? MOTION_HINT_ON : MOTION_HINT_OFF} />
      <TutorialButtons />
      <SidebarPicture />
      <Switch label="Play intro on launch" checked={m.intro !== false} disabled={!on} onChange={(v) => setMotion({ intro: v })} />
      <div className="settings-choices" role="group" aria-label="Intro animation" data-group-label="Intro animation">
        <span className="settings-label">Intro animation</span>
        {(Object.keys(INTRO_STYLES) as IntroStyle[]).map((style) => (
          <button key={style} type="button" className="settings-choice" aria-pressed={(m.introStyle ?? "shuffle") === style}
            aria-label={INTRO_STYLES[style]} onClick={() => setMotion({ introStyle: style })}>
            {style === "orbit" ? <MibbinImage className="settings-choice-thumb" /> : <span className="settings-face" aria-hidden="true" data-face={STYLE_FACES[style]} />}
            <span aria-hidden="true">{INTRO_STYLES[style]}</span>
          </button>
        ))}
      </div>
      <div className="settings-choices" role="group" aria-label="Intro colors" data-group-label="Intro colors">
        <span className="settings-label">Intro colors</span>
        {(Object.keys(INTRO_PALETTES) as IntroPalette[]).map((p) => {
          const c = p === "custom" ? (m.introColors ?? INTRO_PALETTES.custom.colors) : INTRO_PALETTES[p].colors;
          return (
            <button key={p} type="button" className="settings-choice" aria-pressed={palette === p} aria-label={INTRO_PALETTES[p].name}
              onClick={() => setMotion({ introPalette: p, ...(p === "custom" && !m.introColors ? { introColors: [...INTRO_PALETTES.custom.colors] } : {}) })}>
              <span className="settings-swatch" aria-hidden="true" style={{ background: `linear-gradient(110deg, ${c.join(", ")})` }} />
              <span aria-hidden="true">{INTRO_PALETTES[p].name}</span>
            </button>
          );
        })}
      </div>
      {palette === "custom" && (
        <div className="settings-colours">
          {COLOUR_NAMES.map((name, i) => (
            <label key={name} className="settings-colour">
              <span className="settings-label">{name}</span>
              <input type="color" value={colours[i]} onChange={(e) => {
                const next = [...colours];
                next[i] = e.currentTarget.value.toLowerCase();
                setMotion({ introColors: next });
              }} />
            </label>
          ))}
        </div>
      )}
      <div className="settings-row">
        <button type="button" className="settings-button" disabled={!allowed} aria-describedby="intro-replay-state"
          onClick={() => window.dispatchEvent(new Event("preview-intro"))}>Replay intro</button>
        <p id="intro-replay-state" className="settings-hint" tabIndex={-1}>{introReplayState(on, reduced)}</p>
      </div>
      <Select label="Transition style" value={m.style ?? "slide"} onChange={(v) => setMotion({ style: v })}
        options={[["fade", "Dissolve"], ["slide", "Soft slide"], ["zoom", "Gentle zoom"]]} />
      <Select label="Bottom player during navigation" value={m.playerBar ?? "locked"} onChange={(v) => setMotion({ playerBar: v })}
        options={[["locked", "Locked · always visible"], ["blend", "Blend · gentle content fade"]]}
        hint="Both modes keep the glass surface above the page. Blend gently fades the track and controls with navigation." />
      <Slider label="Transition duration" value={m.duration} disabled={!on} onChange={(v) => setMotion({ duration: v })}
        shape={{ min: 100, max: 600, step: 20, unit: "ms" }} />
      <Slider label="Motion distance" value={m.distance} disabled={!on} onChange={(v) => setMotion({ distance: v })}
        shape={{ min: 0, max: 16, step: 1, unit: "px" }} />
      <p className="settings-hint">Zero distance gives a simple dissolve. System reduced-motion preferences take priority.</p>
      <button type="button" className="settings-button" onClick={() => edit((s) => ({ ...s, motion: { ...DEFAULT_EXPERIENCE.motion } }))}>
        Reset motion
      </button>
      <SidebarExpression />
    </SettingsGroup>
  );
}
