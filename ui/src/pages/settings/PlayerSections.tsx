// "Playback", "Lighting" and "Controls": player motion, player lighting and fullscreen listening.
import {
  DEFAULT_FULLSCREEN, DEFAULT_PLAYER_LIGHTING, DEFAULT_WATER, type WaterReaction, fullscreenOf, playerLightingOf, playerMotionOf,
  type FullscreenSettings, type PlayerLighting, type PlayerMotion,
} from "../../common/storage";
import { ChoiceGroup, Select, SettingsGroup, Slider, Switch } from "./controls";
import { useExperienceEdit } from "./edit";
import { ASCII_SAMPLE_EVENT } from "../player/ascii";

const TRACK = [["off", "Instant"], ["fade", "Clean dissolve"], ["slide", "Soft drift"], ["blur", "Focus fade"]] as const;
const EXIT = [
  ["off", "Instant"], ["fade", "Clean dissolve"], ["zoom", "Gentle zoom"], ["ascii-mibbin", "ASCII · Mibbin wave"],
  ["ascii-orbit", "ASCII · Orbit"], ["artwork", "Current song interlude"],
] as const;
const ENTRANCE = [...EXIT, ["logo", "Mibbin signature"]] as const;

/** Asks the player to replay an ASCII transition at the chosen duration. */

function AsciiSample({ direction, mode, ms }: { direction: "entrance" | "exit"; mode: string; ms: number }) {
  if (!mode.startsWith("ascii-")) return null;
  return (
    <button type="button" className="settings-button settings-sample" aria-label={`Replay ASCII ${direction}`}
      onClick={() => window.dispatchEvent(new CustomEvent(ASCII_SAMPLE_EVENT, { detail: { direction, mode, ms } }))}>
      {direction === "entrance" ? "Open" : "Close"} · Replay
    </button>
  );
}

export function PlaybackSection() {
  const [settings, edit] = useExperienceEdit();
  const pm = playerMotionOf(settings);
  const fs = fullscreenOf(settings);
  const setPm = (patch: Partial<PlayerMotion>) => edit((s) => ({ ...s, playerMotion: { ...playerMotionOf(s), ...patch } }));
  const setMode = (system: boolean) => edit((s) => {
    const current = s.fullscreen;
    return {
      ...s,
      fullscreen: {
        ...(current ?? {}),
        autoHide: current?.autoHide ?? true,
        idleSeconds: current?.idleSeconds ?? 5,
        systemFullscreen: system,
      },
    };
  });
  return (
    <SettingsGroup title="Player motion" hint="Song changes and fullscreen transitions, with or without branding.">
      <Select label="Player window" ariaLabel="Player window mode" value={fs.systemFullscreen === false ? "windowed" : "immersive"}
        onChange={(v) => setMode(v === "immersive")}
        options={[["immersive", "Immersive fullscreen · hide taskbar"], ["windowed", "Windowed focus · keep taskbar"]]}
        hint="Windowed focus fills the current app window without changing the Windows taskbar. Immersive mode restores the window before the closing fade; Windows controls its taskbar animation." />
      <Select label="Between songs" ariaLabel="Song transition" value={pm.track} onChange={(v) => setPm({ track: v })} options={TRACK} />
      <Slider label="Song transition duration" value={pm.trackMs} onChange={(v) => setPm({ trackMs: v })}
        shape={{ min: 200, max: 1600, step: 50, unit: "ms" }} />
      <Slider label="Visualizer toggle fade" value={pm.visualizerMs} onChange={(v) => setPm({ visualizerMs: v })}
        shape={{ min: 0, max: 1000, step: 10, unit: "ms" }} />
      <Select label="Open fullscreen" ariaLabel="Fullscreen entrance" value={pm.entrance} onChange={(v) => setPm({ entrance: v })} options={ENTRANCE} />
      <AsciiSample direction="entrance" mode={pm.entrance} ms={pm.fullscreenMs} />
      <Select label="Close fullscreen" ariaLabel="Fullscreen exit" value={pm.exit} onChange={(v) => setPm({ exit: v })} options={EXIT} />
      <AsciiSample direction="exit" mode={pm.exit} ms={pm.fullscreenMs} />
      <Slider label="Fullscreen transition duration" value={pm.fullscreenMs} onChange={(v) => setPm({ fullscreenMs: v })}
        shape={{ min: 200, max: 1600, step: 50, unit: "ms" }} />
      <p className="settings-hint">ASCII transitions follow your accent color. Set either direction to Instant to skip it. Interface motion-off and system reduced motion take priority. Playback continues through every transition.</p>
    </SettingsGroup>
  );
}

/** The water ripple parameters; a missing record edits from the defaults and every change writes it whole. */
function WaterResponse({ water, onChange }: { water: WaterReaction; onChange(next: WaterReaction): void }) {
  const set = (patch: Partial<WaterReaction>) => onChange({ ...water, ...patch });
  return (
    <SettingsGroup title="Water response">
      <ChoiceGroup label="Listen for" value={water.focus} onChange={(v) => set({ focus: v })}
        options={[["bass", "Bass impacts"], ["all", "All percussion"]]} />
      <Slider label="Water onset sensitivity" value={water.sensitivity} onChange={(v) => set({ sensitivity: v })}
        shape={{ min: 0.5, max: 2.5, step: 0.05, unit: "×" }} />
      <Slider label="Drop impact" value={water.impact} onChange={(v) => set({ impact: v })} shape={{ min: 0.3, max: 1.5, step: 0.05, unit: "×" }} />
      <Slider label="Ripple lifespan" value={water.decay} onChange={(v) => set({ decay: v })} shape={{ min: 0.8, max: 4, step: 0.1, unit: "s" }} />
      <Slider label="Ripple travel" value={water.spread} onChange={(v) => set({ spread: v })} shape={{ min: 0.5, max: 1.8, step: 0.05, unit: "×" }} />
      <p className="settings-hint">Drops require both a sudden energy rise and spectral novelty. Small harmonic shifts are ignored; bright percussion produces gentler impacts. Sensitivity changes which accents count; impact changes their size. Travel and lifespan never delay the initial hit. Decorative motion only moves the resting surface.</p>
    </SettingsGroup>
  );
}

export function LightingSection() {
  const [settings, edit] = useExperienceEdit();
  const l = playerLightingOf(settings);
  const set = (patch: Partial<PlayerLighting>) => edit((s) => ({ ...s, playerLighting: { ...playerLightingOf(s), ...patch } }));
  const colorMotion = l.colorMotion ?? "beat";
  return (
    <SettingsGroup title="Player lighting" hint="Soft light or beat-born water ripples behind the player, driven by the existing Spotify audio capture.">
      <Switch label="Reactive background in fullscreen" checked={l.fullscreen} onChange={(v) => set({ fullscreen: v })} />
      <Switch label="Reactive background on Now playing" checked={l.home} onChange={(v) => set({ home: v })} />
      <Select label="Light atmosphere" ariaLabel="Player lighting style" value={l.style} onChange={(v) => set({ style: v })}
        options={[["wash", "Room wash"], ["aurora", "Liquid aurora"], ["edge", "Edge lights"], ["water", "Water drops"]]} />
      <Select label="Lighting colors" ariaLabel="Player lighting palette" value={l.palette} onChange={(v) => set({ palette: v })}
        options={[["artwork", "Album artwork palette"], ["theme", "App accent tones"]]} />
      <Select label="Color movement" ariaLabel="Player lighting color motion" value={colorMotion} onChange={(v) => set({ colorMotion: v })}
        options={[["still", "Keep palette positions"], ["beat", "Follow musical beats"], ["timed", "Slow palette cycle"]]} />
      {colorMotion !== "still" && (
        <Slider label="Lighting color fade" value={l.colorFade ?? 0.65} onChange={(v) => set({ colorFade: v })}
          shape={{ min: 0.15, max: 3, step: 0.05, unit: "s" }} />
      )}
      {colorMotion === "timed"
        ? <Slider label="Lighting palette interval" value={l.colorInterval ?? 6} onChange={(v) => set({ colorInterval: v })}
          shape={{ min: 2, max: 30, step: 1, unit: "s" }} />
        : <Slider label="Lighting beat threshold" value={l.beatThreshold ?? 0.45} onChange={(v) => set({ beatThreshold: v })}
          shape={{ min: 0.1, max: 0.9, step: 0.05 }} />}
      {l.style === "water" && <WaterResponse water={l.water ?? DEFAULT_WATER} onChange={(water) => set({ water })} />}
      <Slider label="Lighting strength" value={l.strength} onChange={(v) => set({ strength: v })} shape={{ min: 0, max: 1, step: 0.01 }} />
      <Slider label="Lighting sensitivity" value={l.gain} onChange={(v) => set({ gain: v })} shape={{ min: 0.4, max: 3, step: 0.1, unit: "×" }} />
      <Slider label="Lighting release" value={l.release} onChange={(v) => set({ release: v })} shape={{ min: 250, max: 1800, step: 50, unit: "ms" }} />
      <p className="settings-hint">Adaptive onsets accent repeated beats above sustained bass; quieter music stays gentle. Colors rotate within the chosen artwork palette, preserving the cover’s mood. Bass, midrange and treble shape separate light fields. Lights work with the visualizer off; silence settles them. Reduced motion keeps a still wash. This does not control external smart lights or change Spotify volume.</p>
      <button type="button" className="settings-button" onClick={() => edit((s) => ({ ...s, playerLighting: { ...DEFAULT_PLAYER_LIGHTING } }))}>
        Reset player lighting
      </button>
    </SettingsGroup>
  );
}

export function ControlsSection() {
  const [settings, edit] = useExperienceEdit();
  const motionOn = settings.motion.enabled;
  const fs = fullscreenOf(settings);
  const set = (patch: Partial<FullscreenSettings>) => edit((s) => ({ ...s, fullscreen: { ...fullscreenOf(s), ...patch } }));
  return (
    <SettingsGroup title="Fullscreen listening" hint="Keep the music on screen and let the controls disappear.">
      <Switch label="Hide fullscreen controls when idle" checked={fs.autoHide} onChange={(v) => set({ autoHide: v })} />
      <Slider label="Hide controls after" value={fs.idleSeconds} disabled={!fs.autoHide} onChange={(v) => set({ idleSeconds: v })}
        shape={{ min: 3, max: 60, step: 1, unit: "s" }} />
      <Slider label="Player controls fade duration" value={fs.fadeMs ?? DEFAULT_FULLSCREEN.fadeMs ?? 280} disabled={!motionOn}
        onChange={(v) => set({ fadeMs: v })} shape={{ min: 0, max: 1200, step: 20, unit: "ms" }} />
      <Slider label="Hide controls after pointer leaves" value={fs.leaveSeconds ?? DEFAULT_FULLSCREEN.leaveSeconds ?? 0.35}
        onChange={(v) => set({ leaveSeconds: v })} shape={{ min: 0, max: 5, step: 0.05, unit: "s" }} />
      <p className="settings-hint">Shared by fullscreen and the mini player. Keyboard focus, open menus and held gestures keep controls available.</p>
      <p className="settings-hint">The header, edit button, playback controls and small status labels fade out. Artwork, song credits and visualizer stay in place. Move the pointer or press a key to reveal controls; Escape always exits. Keyboard focus and held pointer gestures keep controls visible.</p>
    </SettingsGroup>
  );
}
