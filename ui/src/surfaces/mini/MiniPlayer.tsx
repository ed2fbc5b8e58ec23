// The mini player page: artwork or a themed deck face, the transport, the
// timeline and volume, a level display, the options sheet and the window's
// own actions through the shell.
import { AppWindow, ChevronDown, ChevronUp, Disc3, GripHorizontal, Image as ImageIcon, Settings2, X } from "lucide-react";
import {
  lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState, type CSSProperties, type RefObject, type KeyboardEvent as ReactKeyboardEvent,
  type PointerEvent as ReactPointerEvent,
} from "react";
import { controller, useController } from "../../common/controller";
import { cssUrl } from "../../common/controller/checks";
import type { ControllerAction, ControllerStore } from "../../common/controller/types";
import { readableAccent } from "../../common/media/colour";
import { useCoverExchange } from "../../common/media/cover";
import { useArtworkPalette } from "../../common/media/palette";
import { useSoftenedPicture } from "../../common/media/soften";
import { displayTrack } from "../../common/media/surface";
// The index modules bring the shared style sheets (skin tokens, motion gates) with them.
import { syncMotionAttribute, useMotion, useTrackTransition, useVisualizerPresence } from "../../common/motion";
import { fullscreenOf, useExperience } from "../../common/storage/experience";
import { fromLocalArea } from "../../common/storage/layer";
import { isAppearanceKey, readAppearance, themeStore, useFinish, useTheme, type ThemeId } from "../../common/theme";
import { formatTime, PlaybackTimeline, useSeek } from "../../common/timeline";
import { useControlsVisibility } from "./controls";
import { ReactiveBackdrop } from "../../common/backdrop";
import { useWindowHidden } from "../../common/render";
import { Visualizer } from "../../common/visualizer";
import { METER_NAMES, ThemeMeter, useMeterChoice } from "../../common/meters";
import { Artwork, Transport, VolumeRow } from "./parts";
import { useMiniPrefs, type MiniPrefs } from "./prefs";
import { BUILT_IN_PRESETS, customPresets, drawsArtwork, isHaloLike, isStudioKey, miniVariant, type Preset } from "../../common/presets";
import { useNativeShape, type MiniShape } from "./shape";
import { useMiniWindow } from "./window";
import { surfaceWindow } from "../../common/controller/surface";
import type { DeviceId } from "./device/Device";
import { DiscFace } from "./DiscFace";

// Each skin's device is drawn by its own chunk, loaded when a device shows.
const Device = lazy(() => import("./device/Device"));

export const CLOSED_TEXT = "Mini player closed";
export const KEEPS_RUNNING = "Closing this window keeps the controller running.";
export const PREVIEW_NOTE = " Preview uses simulated audio.";

/** The select's value of a look: its name, marked when the name could pass for a meter. */
export const presetValue = (name: string) => (name.startsWith("meter:") || name.startsWith("look:") ? `look:${name}` : name);

/** The meter index the player shows: -1 means the visualizer look. */
/** The blur (CSS px) of the artwork behind the mini player. */
const MINI_BACKDROP_BLUR = 35;

export function meterIndexFor(deck: boolean, prefsMeter: number | undefined, themeChoice: number, skin: ThemeId): number {
  if (!deck || prefsMeter === -1) return -1;
  const index = themeChoice >= 0 ? themeChoice : prefsMeter ?? 0;
  return index < METER_NAMES[skin].length ? index : 0;
}

/** The theme's device for the deck face; none on the default and the y2k skins. */
export function deviceFor(deckShown: boolean, skin: ThemeId, meterIndex: number): string | null {
  if (!deckShown || skin === "modern" || skin === "y2k") return null;
  if (skin === "retro") return meterIndex === 1 ? "stack" : "tape";
  return skin;
}

const FOCUSABLE = "button:not(:disabled), select:not(:disabled), input:not(:disabled)";

function focusables(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) =>
    !el.closest("[inert]") && (typeof el.checkVisibility !== "function" || el.checkVisibility()));
}

function useCustomAccent(): [string | null, () => void] {
  const read = useCallback(() => {
    const a = readAppearance();
    return a.source === "custom" ? readableAccent(a.accent) : null;
  }, []);
  const [accent, setAccent] = useState(read);
  const again = useCallback(() => setAccent(read()), [read]);
  useEffect(() => {
    const onStorage = (e: StorageEvent) => {
      if (fromLocalArea(e) && isAppearanceKey(e.key)) again();
    };
    window.addEventListener("storage", onStorage);
    return () => window.removeEventListener("storage", onStorage);
  }, [again]);
  return [accent, again];
}

function useStudioRevision(): number {
  const [revision, setRevision] = useState(0);
  useEffect(() => {
    const onStorage = (e: StorageEvent) => {
      if (fromLocalArea(e) && isStudioKey(e.key)) setRevision((n) => n + 1);
    };
    window.addEventListener("storage", onStorage);
    return () => window.removeEventListener("storage", onStorage);
  }, []);
  return revision;
}

type Sheet = "closed" | "open" | "closing";

export interface MiniPlayerProps {
  store?: ControllerStore;
  reload?: () => void;
}

export function MiniPlayer({ store = controller, reload = () => window.location.reload() }: MiniPlayerProps) {
  useEffect(() => void store.initialize().catch(() => undefined), [store]);
  useEffect(() => syncMotionAttribute(), []);

  const [prefs, setPrefs, prefsMessage] = useMiniPrefs();
  const skin = useTheme();
  const finish = useFinish(skin);
  const { settings: playerMotion, allowed: motion } = useMotion();
  const [experienceSettings] = useExperience();
  const fullscreen = fullscreenOf(experienceSettings);
  const [customAccent, rereadAccent] = useCustomAccent();
  const onVisible = useCallback(() => rereadAccent(), [rereadAccent]);
  const win = useMiniWindow({ store, prefs, setPrefs, prefsMessage, onVisible });
  const state = useController(store);
  // The strip's clock follows a seek still waiting for confirmation, as the timeline does.
  const seekState = useSeek(state, store);
  const track = useMemo(() => displayTrack(state, store.mode), [state, store.mode]);
  const meterChoice = useMeterChoice(skin);
  const [lensError, setLensError] = useState("");
  const [sheet, setSheet] = useState<Sheet>("closed");
  const sheetOpen = sheet === "open";

  const deck = prefs.deck !== false;
  const shaded = win.shaded === true;
  const deckShown = deck && !shaded;
  const meterIndex = meterIndexFor(deck, prefs.meter, meterChoice.index, skin);
  const device = deviceFor(deckShown, skin, meterIndex);
  const native = win.live;
  const y2kFace = deckShown && !device && skin === "y2k";

  const palette = useArtworkPalette(track.artwork);
  useEffect(() => themeStore().setArtworkPalette(palette, true), [palette]);
  const accent = skin === "modern" && customAccent ? customAccent : palette[0];

  const transition = useTrackTransition(track, !y2kFace);
  const shownTrack = transition.track;
  // Blurred once into a small picture: a CSS blur behind the meter would be rendered again for its every frame.
  const softArt = useSoftenedPicture(shownTrack.artwork, MINI_BACKDROP_BLUR);
  const exchange = useCoverExchange({ ...track }, y2kFace && motion && playerMotion.track !== "off", 460);

  const controls = useControlsVisibility({
    deck: deckShown, sheetOpen: sheet !== "closed", leaveSeconds: fullscreen.leaveSeconds ?? 0.35,
  });

  const root = useRef<HTMLElement>(null);
  const header = useRef<HTMLDivElement>(null);
  const sheetRef = useRef<HTMLDivElement>(null);

  const sendShape = useCallback((shape: MiniShape) => surfaceWindow({ action: "shape", shape }), []);
  useNativeShape(root, native && win.active, sendShape);

  const { send: sendAction, windowAction, toggleShade: shadeWindow } = win;
  const send = useCallback((a: ControllerAction) => void sendAction(a), [sendAction]);
  const action = useCallback((name: string) => void windowAction(name), [windowAction]);

  // Options sheet: the first button takes focus on opening, the first header button on closing.
  const closeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const finishClosing = useCallback(() => {
    if (closeTimer.current !== null) clearTimeout(closeTimer.current);
    closeTimer.current = null;
    setSheet((s) => (s === "closing" ? "closed" : s));
  }, []);
  const closeSheet = useCallback(() => {
    setSheet((s) => (s === "open" ? (motion ? "closing" : "closed") : s));
    if (motion) {
      if (closeTimer.current !== null) clearTimeout(closeTimer.current);
      closeTimer.current = setTimeout(finishClosing, 400);
    }
  }, [motion, finishClosing]);
  const wasOpen = useRef(false);
  useEffect(() => {
    if (sheetOpen) sheetRef.current?.querySelector<HTMLElement>("button")?.focus();
    else if (wasOpen.current) header.current?.querySelector<HTMLElement>("button")?.focus();
    wasOpen.current = sheetOpen;
  }, [sheetOpen]);
  useEffect(() => () => {
    if (closeTimer.current !== null) clearTimeout(closeTimer.current);
  }, []);

  // The toggle is replaced by the other layout's: after a change, focus goes to the new one.
  const shadeUsed = useRef(false);
  const toggleShade = useCallback(() => {
    shadeUsed.current = true;
    void shadeWindow();
  }, [shadeWindow]);
  useEffect(() => {
    if (!shadeUsed.current || win.shading) return;
    shadeUsed.current = false;
    root.current?.querySelector<HTMLElement>("[data-shade-toggle]")?.focus();
  }, [shaded, win.shading]);

  // Escape closes the sheet, else the window; Tab stays inside the player.
  const { setKeyboard } = controls;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        if (event.defaultPrevented) return;
        event.preventDefault();
        if (sheet === "open") closeSheet();
        else action("dismiss");
        return;
      }
      if (event.key !== "Tab" || !root.current) return;
      setKeyboard(true);
      const list = focusables(root.current);
      if (list.length === 0) return;
      const first = list[0];
      const last = list[list.length - 1];
      const active = document.activeElement;
      const inside = active instanceof HTMLElement && list.includes(active);
      if (event.shiftKey ? !inside || active === first : !inside || active === last) {
        event.preventDefault();
        (event.shiftKey ? last : first).focus();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [sheet, closeSheet, action, setKeyboard]);

  const presence = useVisualizerPresence(prefs.visualizer);
  const windowHidden = useWindowHidden();

  // The strip has no sheet.
  useEffect(() => {
    if (shaded) setSheet("closed");
  }, [shaded]);

  if (!win.live && win.visible === false) {
    return (
      <section className="mini-player mini-closed" aria-label="Mini player" data-visible="false">
        <p>{CLOSED_TEXT}</p>
        <button type="button" onClick={reload}>Open again</button>
      </section>
    );
  }
  if (!win.active) return null;

  const setPrefsField = (patch: Partial<MiniPrefs>) => setPrefs({ ...prefs, ...patch });
  const lens = skin === "y2k" ? finish.lens : "ice";
  const flipLens = () => setLensError(themeStore().saveFinish("y2k", { ...finish, lens: lens === "amber" ? "ice" : "amber" }));

  const look = miniVariant(prefs.preset);
  const compactMeter = meterIndex >= 0 && (skin === "modern" || skin === "y2k");
  const pulse = !compactMeter && isHaloLike(look.style);
  const visual = presence.present ? (
    <div className={pulse ? "mini-visual mini-pulse" : "mini-visual"} data-shown={presence.visible ? "true" : "false"}
      style={{ "--visual-fade": `${presence.duration}ms` } as CSSProperties}>
      {compactMeter || (device && meterIndex >= 0) ? (
        <ThemeMeter skin={skin} variant={meterIndex} store={store} suspended={sheetOpen} lens={lens} className="mini-meter" />
      ) : (
        <Visualizer preset={look} store={store} compact suspended={sheetOpen || windowHidden} />
      )}
    </div>
  ) : null;

  const error = [win.error, win.pinError, prefsMessage, lensError, meterIndex >= 0 ? meterChoice.error : ""]
    .find((text) => text !== "") ?? "";
  const media = state.media;
  const duration = typeof media?.durationSeconds === "number" && media.durationSeconds > 0 ? media.durationSeconds : 0;
  const position = seekState.position;
  const showTimeline = !device && deckShown && skin !== "y2k" && skin !== "myspace";

  const dragHandle = (
    <div className="mini-drag" role="img" aria-label="Drag mini player"
      onPointerDown={(e: ReactPointerEvent) => {
        if (e.button === 0 && win.live) action("drag");
      }}>
      <GripHorizontal size={16} aria-hidden="true" />
    </div>
  );
  const closeButton = (
    <button type="button" className="mini-head-key" data-skin-key="" aria-label="Close mini player" onClick={() => action("dismiss")}>
      <X size={15} aria-hidden="true" />
    </button>
  );

  const style = {
    "--controls-fade": `${motion ? fullscreen.fadeMs ?? 280 : 0}ms`,
    "--mini-art": cssUrl(shownTrack.artwork),
    ...(softArt ? { "--mini-art-soft": `url(${JSON.stringify(softArt)})` } : {}),
    "--track-half": `${transition.duration / 2}ms`,
    ...(skin === "modern" ? { "--compact-accent": accent } : {}),
  } as CSSProperties;

  const faceLabel = `${shownTrack.title} — ${shownTrack.artist}`;

  let body;
  if (shaded) {
    body = (
      <div className="mini-strip">
        <div className="mini-strip-actions">
          <span className="mini-clock" aria-label={duration > 0 ? "Elapsed / duration" : undefined}>
            {formatTime(position)} / {formatTime(duration)}
          </span>
          {dragHandle}
          <button type="button" className="mini-head-key" data-skin-key="" data-shade-toggle="" aria-label="Expand mini player"
            disabled={win.shading} onClick={toggleShade}>
            <ChevronDown size={15} aria-hidden="true" />
          </button>
          {closeButton}
        </div>
        <div className="mini-strip-row">
          <div className="mini-strip-progress" aria-hidden="true"
            style={{ transform: `scaleX(${duration > 0 ? Math.min(1, Math.max(0, position / duration)) : 0})` }} />
          <Artwork src={shownTrack.artwork} className="mini-strip-art" />
          <div className="mini-copy-lines">
            <strong className="mini-title">{shownTrack.title}</strong>
            <span className="mini-artist">{shownTrack.artist}</span>
          </div>
          <Transport state={state} live={win.live} send={send} small />
        </div>
      </div>
    );
  } else {
    const head = (
      <div className="mini-header" ref={header}>
        <button type="button" className="mini-head-key" data-skin-key="" aria-label="Mini player settings"
          aria-expanded={sheetOpen} onClick={() => (sheetOpen ? closeSheet() : setSheet("open"))}>
          <Settings2 size={15} aria-hidden="true" />
        </button>
        {/* While the sheet is open only its own toggle stays usable up here. */}
        <div className="mini-contents" inert={sheetOpen}>
        <button type="button" className="mini-head-key" data-skin-key=""
          aria-label={deck ? "Switch to artwork and visualizer" : "Switch to theme deck"}
          onClick={() => setPrefsField({ deck: !deck })}>
          {deck ? <ImageIcon size={15} aria-hidden="true" /> : <Disc3 size={15} aria-hidden="true" />}
        </button>
        {skin === "y2k" ? (
          <button type="button" className="mini-head-key mini-lens" data-skin-key="" aria-label={`Mini amber lens: ${lens === "amber" ? "Amber" : "Ice"}`}
            aria-pressed={lens === "amber"} onClick={flipLens}>
            {lens === "amber" ? "Amber" : "Ice"}
          </button>
        ) : null}
        {dragHandle}
        {deck ? (
          <button type="button" className="mini-head-key" data-skin-key="" aria-label="Open main player" onClick={() => action("open")}>
            <AppWindow size={15} aria-hidden="true" />
          </button>
        ) : null}
        <button type="button" className="mini-head-key" data-skin-key="" data-shade-toggle="" aria-label="Collapse to now playing"
          disabled={win.shading} onClick={toggleShade}>
          <ChevronUp size={15} aria-hidden="true" />
        </button>
        {closeButton}
        </div>
      </div>
    );
    let layout;
    if (device) {
      layout = (
        <Suspense fallback={null}>
          <Device device={device as DeviceId} track={shownTrack} state={state} store={store} variant={Math.max(0, meterIndex)}
            hidden={windowHidden} motion={motion} showSignal={prefs.visualizer === true}
            studio={meterIndex < 0 && prefs.visualizer ? (
              <Visualizer preset={look} store={store} compact suspended={sheetOpen || windowHidden} />
            ) : undefined}
            keys={<Transport state={state} live={win.live} send={send} />} volume={<VolumeRow store={store} />} />
        </Suspense>
      );
    } else if (deck) {
      layout = (
        <div className="mini-deck">
          <div className="mini-bay">
            {y2kFace ? (
              <DiscFace track={track} state={state} store={store} exchange={exchange} label={faceLabel} />
            ) : (
              <div className="mini-face mini-label" role="group" aria-label={faceLabel}>
                <Artwork src={shownTrack.artwork} className="mini-print" />
                <div className="mini-copy-lines">
                  <span className="mini-status">{state.playing ? "Now playing" : "Paused"}</span>
                  <strong className="mini-title">{shownTrack.title}</strong>
                  <span className="mini-artist">{shownTrack.artist}</span>
                </div>
              </div>
            )}
            {visual ? <div className="mini-deck-visual">{visual}</div> : null}
          </div>
          <div className={showTimeline ? "mini-deck-transport mini-with-timeline" : "mini-deck-transport"}>
            <Transport state={state} live={win.live} send={send} />
            {showTimeline ? <PlaybackTimeline store={store} compact /> : null}
          </div>
          <VolumeRow store={store} />
        </div>
      );
    } else {
      const hideCover = prefs.visualizer && drawsArtwork(look);
      layout = (
        <div className="mini-plain">
          <div className="mini-stage">
            {hideCover ? null : (
              <Artwork src={shownTrack.artwork} className="mini-cover"
                alt={`Artwork for ${shownTrack.album || shownTrack.title}`} />
            )}
            {visual}
            <Transport state={state} live={win.live} send={send} />
          </div>
          <div className="mini-copy">
            <div className="mini-copy-lines">
              <strong className="mini-title">{shownTrack.title}</strong>
              <span className="mini-artist">{shownTrack.artist}</span>
            </div>
            <button type="button" className="mini-open" data-skin-key="" onClick={() => action("open")}>Open main player</button>
          </div>
          <VolumeRow store={store} />
        </div>
      );
    }
    body = (
      <>
        {head}
        <div className="mini-contents" inert={sheetOpen}>{layout}</div>
      </>
    );
  }

  return (
    <section
      ref={root}
      className="mini-player"
      aria-label="Mini player"
      data-device={device ?? undefined}
      data-playing={state.playing ? "true" : "false"}
      data-native-shape={native ? "true" : undefined}
      data-visible="true"
      data-deck={deckShown ? "true" : "false"}
      data-shaded={shaded ? "true" : "false"}
      data-controls={controls.shown ? "shown" : "hidden"}
      data-track-phase={transition.phase}
      data-motion={motion ? "on" : "off"}
      style={style}
      onKeyDown={(e: ReactKeyboardEvent) => {
        if (e.key === "Tab") setKeyboard(true);
      }}
      {...controls.handlers}
    >
      <div className="mini-backdrop" data-softened={softArt ? "true" : undefined} aria-hidden="true" />
      <ReactiveBackdrop surface="mini" store={store} enabled={prefs.reactiveBackground === true} suspended={sheetOpen || windowHidden} />
      <div className="mini-body">
        {body}
      </div>
      {sheet !== "closed" && !shaded ? (
        <OptionsSheet
          refEl={sheetRef}
          state={sheet}
          onClosed={finishClosing}
          prefs={prefs}
          setPrefs={setPrefs}
          pinned={win.pinned}
          pinning={win.live && win.pinning}
          togglePin={() => void win.togglePin()}
          deck={deck}
          skin={skin}
          meterIndex={meterIndex}
          setMeter={(i) => {
            meterChoice.setIndex(i);
            const rest = { ...prefs };
            delete rest.meter;
            setPrefs(rest);
          }}
          settings={() => {
            closeSheet();
            action("settings");
          }}
          preview={!win.live}
        />
      ) : null}
      <p className="mini-error" role="status">{error}</p>
    </section>
  );
}

interface SheetProps {
  refEl: RefObject<HTMLDivElement | null>;
  state: Sheet;
  onClosed(): void;
  prefs: MiniPrefs;
  setPrefs(next: MiniPrefs): void;
  pinned: boolean;
  pinning: boolean;
  togglePin(): void;
  deck: boolean;
  skin: ThemeId;
  meterIndex: number;
  setMeter(index: number): void;
  settings(): void;
  preview: boolean;
}

function OptionsSheet(p: SheetProps) {
  const revision = useStudioRevision();
  // Built only while the sheet is mounted, again when the library changes.
  const presets = useMemo<Preset[]>(() => [...BUILT_IN_PRESETS, ...customPresets()], [revision]);
  const current = p.prefs.preset;
  const listed = presets.some((x) => x.name === current.name);
  const selected = p.meterIndex >= 0 ? `meter:${p.meterIndex}` : presetValue(current.name);
  const choose = (value: string) => {
    if (value.startsWith("meter:")) {
      const index = Number(value.slice(6));
      if (Number.isInteger(index)) p.setMeter(index);
      return;
    }
    const chosen = presets.find((x) => presetValue(x.name) === value) ?? (presetValue(current.name) === value ? current : null);
    if (chosen) p.setPrefs({ ...p.prefs, meter: -1, preset: structuredClone(chosen) });
  };
  const toggle = (label: string, on: boolean, run: () => void, extra: Record<string, unknown> = {}) => (
    <button type="button" className="mini-option" data-skin-key="" aria-pressed={on} onClick={run} {...extra}>
      <span>{label}</span>
      <span className="mini-option-state">{on ? "On" : "Off"}</span>
    </button>
  );
  return (
    <div
      ref={p.refEl}
      className="mini-sheet"
      role="dialog"
      aria-label="Mini player options"
      data-state={p.state}
      onTransitionEnd={(e) => {
        if (e.target === e.currentTarget && p.state === "closing") p.onClosed();
      }}
    >
      {toggle("Always on top", p.pinned, p.togglePin, p.pinning ? { "aria-busy": true } : {})}
      {toggle("Mini visualizer", p.prefs.visualizer, () => p.setPrefs({ ...p.prefs, visualizer: !p.prefs.visualizer }))}
      {toggle("Reactive background", p.prefs.reactiveBackground === true,
        () => p.setPrefs({ ...p.prefs, reactiveBackground: !p.prefs.reactiveBackground }))}
      <label className="mini-look">
        <span>Visualizer look</span>
        <select aria-label="Mini visualizer look" value={selected} onChange={(e) => choose(e.currentTarget.value)}>
          {p.deck ? (
            <optgroup label="Theme">
              {METER_NAMES[p.skin].map((name, i) => <option key={name} value={`meter:${i}`}>{name}</option>)}
            </optgroup>
          ) : null}
          {listed ? null : <option value={presetValue(current.name)}>{current.name}</option>}
          {presets.map((x) => <option key={x.name} value={presetValue(x.name)}>{x.name}</option>)}
        </select>
      </label>
      <button type="button" className="mini-option mini-all-settings" data-skin-key="" onClick={p.settings}>All settings</button>
      <p className="mini-note">{KEEPS_RUNNING}{p.preview ? PREVIEW_NOTE : ""}</p>
    </div>
  );
}
