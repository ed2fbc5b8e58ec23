// The "Now playing" page of the main window: the current track with its
// cover, credits, visualizer and playback controls, or the theme's deck, and
// a row of quiet tools for the visualizer, lighting and full-screen views.
import { AppWindow, Expand, Maximize, Minimize, PanelLeftClose, PanelLeftOpen, Sparkles, Sun } from "lucide-react";
import { useCallback, useLayoutEffect, useRef, useState, type CSSProperties } from "react";
import { flushSync } from "react-dom";
import { controller, openSurface, sameFields, useControllerValue } from "../../common/controller";
import { cssUrl, errorText } from "../../common/controller/checks";
import type { ControllerStore } from "../../common/controller/types";
import { useMotionAllowed, useVisualizerPresence } from "../../common/motion";
import { useExperience, useStoredState, playerLightingOf } from "../../common/storage";
import { themeInfo, useTheme, type ThemeId } from "../../common/theme";
import { PlaybackTimeline, SceneVolume } from "../../common/timeline";
import { useChoices } from "../../shell/choices";
import { useWorkspace } from "../workspace/context";
import { METER_NAMES, useMeterChoice } from "../../common/meters";
import { useActivePreset, type Preset } from "../../common/presets";
import { useWindowHidden } from "../../common/render";
import { Visualizer } from "../../common/visualizer";
import { ReactiveBackdrop } from "../../common/backdrop";
import { Artwork, sameTransport, Transport, transportState } from "../player/parts";
import { shownTrack } from "../player/track";
import type { ShownTrack } from "../player/Scene";
import {
  DECK_ART_THEMES, HOME_FOCUS_KEY, HOME_VISUALIZER_KEY, JACKET_THEMES, LIGHT_CHOICES, ROOM_FOCUS_KEY, isBoolean, lightingChoice,
  scopeShown, takesOver, withHomeSwitch, withLighting, type LightChoice,
} from "./homeSettings";
import { ReceiverKnob } from "./ReceiverKnob";
import { Jacket, ThemeRoom, progressOf, roomBuilt, turntableInteractive } from "../stage";
import { ScopeInstrument } from "../stage/instrument/Instrument";
import "./home.css";

/** The sidebar follows home focus: the frame reads the attribute on its root. */
function useHomeFocus(section: React.RefObject<HTMLElement | null>): [boolean, (on: boolean) => void] {
  const [focus, setFocus] = useStoredState(HOME_FOCUS_KEY, false, isBoolean);
  const [settings] = useExperience();
  const motion = useMotionAllowed();
  useLayoutEffect(() => {
    const app = section.current?.closest<HTMLElement>(".app");
    if (!app) return;
    app.setAttribute("data-focus-home", focus ? "true" : "false");
    return () => app.setAttribute("data-focus-home", "false");
  }, [focus, section]);
  const toggle = useCallback((on: boolean) => {
    const el = section.current;
    const sidebar = el?.closest(".app")?.querySelector<HTMLElement>(".sidebar") ?? null;
    // The sidebar is fixed, so offsetParent cannot tell whether it shows.
    const edge = () => (sidebar && getComputedStyle(sidebar).display !== "none" ? sidebar.getBoundingClientRect().right : 0);
    const before = edge();
    flushSync(() => setFocus(on));
    const fx = document.documentElement.getAttribute("data-fx") !== "off";
    if (!el || !motion || !fx || typeof el.animate !== "function") return;
    const after = edge();
    const width = el.getBoundingClientRect().width;
    if (width <= 0 || before === after) return;
    slide(el, sidebar, before, after, width, settings.motion.duration);
  }, [section, setFocus, motion, settings.motion.duration]);
  return [focus, toggle];
}

const FOCUS_EASING = "cubic-bezier(.22,.72,.22,1)";

/** The page grows or shrinks from its right edge while its tools keep their size. */
function slide(page: HTMLElement, sidebar: HTMLElement | null, before: number, after: number, width: number, duration: number) {
  const scale = 1 + (after - before) / width;
  const timing = { duration, easing: FOCUS_EASING };
  page.animate([{ transform: `scaleX(${scale})`, transformOrigin: "right center" }, { transform: "none", transformOrigin: "right center" }], timing);
  const counter = (selector: string, origin: string) => {
    for (const child of page.querySelectorAll<HTMLElement>(selector)) {
      child.animate([{ transform: `scaleX(${1 / scale})`, transformOrigin: origin }, { transform: "none", transformOrigin: origin }], timing);
    }
  };
  counter(":scope > .home-toolbar > .home-focus", "left center");
  counter(":scope > .home-toolbar > .home-tools", "right center");
  counter(":scope > .home-deck > *, :scope > .home-player > *", "center");
  if (sidebar && after > before) {
    sidebar.animate([{ transform: `translateX(${before - after}px)` }, { transform: "none" }], timing);
  }
}

interface Controls { store: ControllerStore; knob: boolean }

function PlaybackControls({ store, knob }: Controls) {
  // Not the whole state: that comes every second while playing, and only the timeline shows the time.
  const state = useControllerValue(store, transportState, sameTransport);
  return (
    <div className="home-controls">
      <PlaybackTimeline store={store} />
      <div className="home-controls-row">
        <Transport state={state} store={store} />
        {knob ? <ReceiverKnob store={store} /> : (
          <SceneVolume store={store} label={store.mode === "live" ? "Spotify volume" : "Demo Spotify volume"} />
        )}
      </div>
    </div>
  );
}

function Credits({ track }: { track: ShownTrack }) {
  return (
    <div className="home-credits">
      <h2 className="home-title">{track.title}</h2>
      <p className="home-artist">{track.artist}</p>
    </div>
  );
}

interface DeckProps {
  theme: ThemeId;
  meter: number;
  setMeter(i: number): void;
  visualizerOn: boolean;
  track: ShownTrack;
  store: ControllerStore;
  preset: Preset;
  hidden: boolean;
}

type DeckJacketProps = { theme: ThemeId; track: ShownTrack; store: ControllerStore };

/** The deck's jacket follows the position on its own: the rest of the deck renders only when what it shows changes. */
function DeckJacket({ theme, track, store }: DeckJacketProps) {
  const playing = useControllerValue(store, (s) => s.playing);
  const progress = useControllerValue(store, (s) => progressOf(s.media?.positionSeconds, s.media?.durationSeconds));
  const interactive = useControllerValue(store, (s) => theme !== "risograph" || turntableInteractive(track, s.media));
  return (
    <Jacket skin={theme} track={track} playing={playing} progress={progress} interactive={interactive} className="deck-jacket"
      waiting={<Artwork src={track.artwork} className="deck-jacket" alt="Album artwork" />} />
  );
}

/** The theme's deck: the skin's room, or a plain case of scope, jacket, song and controls while it has none. */
function ThemeDeck({ theme, meter, setMeter, visualizerOn, track, store, preset, hidden }: DeckProps) {
  const names = METER_NAMES[theme];
  const scopeOn = scopeShown(theme, meter, visualizerOn);
  const jacketOn = JACKET_THEMES.includes(theme);
  const ws = useWorkspace();
  const playing = useControllerValue(store, (s) => s.playing);
  const [roomFocus, setRoomFocus] = useStoredState(ROOM_FOCUS_KEY, false, isBoolean);
  const scope = scopeOn ? (
    <div className="deck-case">
      {names.length > 1 && theme !== "retro" ? (
        <div className="deck-scope-label">
          <span>{names[meter]}</span>
          <div className="deck-scope-keys">
            {names.map((name, i) => (
              <button key={name} type="button" aria-label={`Show ${name}, ${String(i + 1).padStart(2, "0")}`} aria-pressed={i === meter} onClick={() => setMeter(i)}>
                {String(i + 1).padStart(2, "0")}
              </button>
            ))}
          </div>
        </div>
      ) : null}
      <ScopeInstrument key={`${theme}:${meter}`} skin={theme} index={meter} hidden={!visualizerOn} store={store} />
      {theme === "modern" ? (
        <label className="deck-switch">
          <input type="checkbox" role="switch" checked={roomFocus} onChange={(e) => setRoomFocus(e.currentTarget.checked)} />
          <span>Prioritize visualizer</span>
        </label>
      ) : null}
    </div>
  ) : null;
  const jacket = jacketOn ? <DeckJacket theme={theme} track={track} store={store} /> : null;
  const song = (
    <div className="deck-song">
      {/* A room places the jacket itself; its song shows the cover. */}
      {(roomBuilt(theme) ? null : jacket) ?? <Artwork src={track.artwork} className="home-cover deck-cover" alt="Album artwork" />}
      <Credits track={track} />
      {theme === "modern" && visualizerOn ? (
        <div className="home-visualizer deck-visualizer"><Visualizer preset={preset} store={store} paused={store.mode === "live" && !playing} suspended={hidden} /></div>
      ) : null}
    </div>
  );
  const controls = <PlaybackControls store={store} knob={theme === "retro" && meter === 1} />;
  // Rooms place the transport by its class; the plain deck keeps its own flow.
  const transport = <div className="deck-transport">{controls}</div>;
  return (
    <div className="home-deck theme-deck" data-theme-deck={theme} data-room-focus={theme === "modern" && roomFocus ? "true" : undefined}>
      <ThemeRoom skin={theme} track={track} index={meter} visible={visualizerOn} fullscreen={ws.homeFullscreen} clean={false}
        suspended={false} scope={scope} song={song} controls={transport} jacket={jacket} onInstrument={setMeter} store={store}
        fallback={<>{scope}{song}{controls}</>} />
    </div>
  );
}

export function HomePage({ store = controller }: { store?: ControllerStore }) {
  const ws = useWorkspace();
  const playing = useControllerValue(store, (s) => s.playing);
  const track = useControllerValue(store, (s) => shownTrack(s, store.mode), sameFields);
  const theme = useTheme();
  const { choices } = useChoices();
  const section = useRef<HTMLElement>(null);
  const [focus, setFocus] = useHomeFocus(section);
  const [visualizerOn, setVisualizerOn, visualizerMessage] = useStoredState(HOME_VISUALIZER_KEY, true, isBoolean);
  const [settings, save] = useExperience();
  const lighting = playerLightingOf(settings);
  const meter = useMeterChoice(theme);
  const [miniError, setMiniError] = useState("");
  const [preset] = useActivePreset();
  const names = METER_NAMES[theme];
  const deckShown = meter.index >= 0 && meter.index < names.length;
  const takeover = visualizerOn && takesOver(preset);
  const themeName = themeInfo(theme).name;
  const presence = useVisualizerPresence(visualizerOn && !takeover && !deckShown);
  const hidden = useWindowHidden() || !ws.visible || ws.covered === true;

  const openMini = () => {
    setMiniError("");
    openSurface("mini").catch((e: unknown) => setMiniError(errorText(e, "Could not open the mini player.")));
  };
  const chooseDeck = (value: number) => {
    meter.setIndex(value);
    setVisualizerOn(true);
  };
  const status = visualizerMessage || meter.error || miniError;

  return (
    <section ref={section} className="home-page" aria-label="Now playing" data-lighting={lighting.home ? lighting.style : "off"}
      style={{ "--home-artwork": cssUrl(track.artwork) || "none" } as CSSProperties}>
      <ReactiveBackdrop surface="home" store={store} suspended={hidden} />
      <div className="home-toolbar">
        <button type="button" className="home-focus" data-home-focus="" onClick={() => setFocus(!focus)}>
          {focus ? <PanelLeftOpen size={16} aria-hidden="true" /> : <PanelLeftClose size={16} aria-hidden="true" />}
          <span>{focus ? "Show navigation" : "Hide navigation"}</span>
        </button>
        <div className="home-tools" role="toolbar" aria-label="Home tools">
          <select aria-label={theme === "retro" ? "Stereo system" : "Home visualizer"} value={deckShown ? meter.index : -1}
            onChange={(e) => chooseDeck(Number(e.currentTarget.value))}>
            <option value={-1}>{choices.visualizerStudio ? "Visualizer Studio" : "Current look"}</option>
            <optgroup label={themeName}>
              {names.map((name, i) => <option key={name} value={i}>{name}</option>)}
            </optgroup>
          </select>
          <select aria-label="Light atmosphere" value={lightingChoice(settings)}
            onChange={(e) => save(withLighting(settings, e.currentTarget.value as LightChoice))}>
            {LIGHT_CHOICES.map(([value, label]) => <option key={value} value={value}>{label}</option>)}
          </select>
          {choices.mini ? (
            <button type="button" className="home-tool" onClick={openMini}>
              <AppWindow size={15} aria-hidden="true" /><span>Open mini player</span>
            </button>
          ) : null}
          <button type="button" className="home-tool" aria-pressed={visualizerOn} onClick={() => setVisualizerOn(!visualizerOn)}>
            <Sparkles size={15} aria-hidden="true" /><span>Show home visualizer</span>
          </button>
          <button type="button" className="home-tool" aria-pressed={lighting.home}
            onClick={() => save(withHomeSwitch(settings, !lighting.home))}>
            <Sun size={15} aria-hidden="true" /><span>Reactive home background</span>
          </button>
          <button type="button" className="home-tool" onClick={() => ws.setHomeFullscreen(!ws.homeFullscreen)}>
            {ws.homeFullscreen ? <Minimize size={15} aria-hidden="true" /> : <Maximize size={15} aria-hidden="true" />}
            <span>{ws.homeFullscreen ? "Exit home fullscreen" : "Fullscreen home"}</span>
          </button>
          <button type="button" className="home-tool" onClick={ws.openPlayer}>
            <Expand size={15} aria-hidden="true" /><span>Open fullscreen player</span>
          </button>
        </div>
      </div>
      {deckShown ? (
        <ThemeDeck theme={theme} meter={meter.index} setMeter={chooseDeck} visualizerOn={visualizerOn} track={track} store={store}
          preset={preset} hidden={hidden} />
      ) : (
        <div className={`home-player${takeover ? " home-pulse-takeover" : ""}`}>
          {takeover ? (
            <div className="home-visualizer home-takeover"><Visualizer preset={preset} store={store} paused={store.mode === "live" && !playing} suspended={hidden} /></div>
          ) : (
            <Artwork src={track.artwork} className="home-cover" alt="Album artwork" />
          )}
          <div className="home-side">
            {takeover && DECK_ART_THEMES.includes(theme) ? <Artwork src={track.artwork} className="deck-jacket home-deck-art" /> : null}
            <Credits track={track} />
            {presence.present ? (
              <div className="home-visualizer-slot" data-visible={presence.visible ? "true" : "false"}
                style={{ "--visualizer-fade": `${presence.duration}ms` } as CSSProperties}>
                <div className="home-visualizer"><Visualizer preset={preset} store={store} paused={store.mode === "live" && !playing} suspended={hidden} /></div>
              </div>
            ) : null}
            <PlaybackControls store={store} knob={false} />
          </div>
        </div>
      )}
      <p className="home-status" role="status">{status}</p>
    </section>
  );
}
