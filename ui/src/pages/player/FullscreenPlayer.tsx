// The full-screen player: an overlay over the whole workspace that draws the
// chosen layout, with its entry and exit sequence, the top bar, auto-hiding
// controls and the layout picker.
import { Eye, EyeOff, LayoutTemplate, Minimize2, Waves } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties, type KeyboardEvent as ReactKeyboardEvent } from "react";
import { controller, useController } from "../../common/controller";
import { cssUrl } from "../../common/controller/checks";
import type { ControllerStore } from "../../common/controller/types";
import { useMotion } from "../../common/motion";
import { fullscreenOf, useExperience } from "../../common/storage";
import { useTheme } from "../../common/theme";
import { useChoices } from "../../shell/choices";
import { MibbinImage } from "../../common/mascot/MibbinImage";
import { activePreset, type Preset } from "../../common/presets";
import { useMeterChoice } from "../../common/meters";
import { AsciiScene } from "./AsciiScene";
import { useIdleControls } from "./idle";
import {
  UNAVAILABLE_CLASSIC, UNAVAILABLE_FOLLOWING, effectivePreset, enabledEnvironments, layoutStore, resolveDestination,
  FOLLOW, fontLibrary, useLayouts, withInstrument, type Destination, type Layout, type LayoutStore,
} from "../../common/layouts";
import { EnvironmentPicker } from "./EnvironmentPicker";
import { LayoutPicker } from "./LayoutPicker";
import { PlayerSequence, type Readiness, type Stage } from "./sequence";
import { Artwork, inDocumentOrder } from "./parts";
import { ClassicScene } from "./Scene";
import { RoomScene, roomSceneOf } from "./RoomScene";
import { failedText, preparingText, useDeparting, useRoomSwitch } from "./roomSwitch";
import { shownTrack } from "./track";
import "./player.css";

export { ACTIVE_PRESET_KEY } from "../../common/presets";
export const readActivePreset = (): Preset => activePreset().value();

export const RECOVERY_DESCRIPTION = "Return to the player toolbar. Press Escape to exit fullscreen.";

/** The shell's full-screen requests, in the workspace's order. */
export interface FullscreenRequests {
  set(on: boolean): Promise<void>;
  /** The workspace's entry for system full screen; rejects with the shell's answer. */
  playerEntry?(): Promise<void>;
}

export interface FullscreenPlayerProps {
  onClose(): void;
  /** The workspace's serializer; absent in previews and tests without a shell. */
  fullscreen?: FullscreenRequests | null;
  /** The window is already full screen for the home page: leave it as it is. */
  homeFullscreen?: boolean;
  /** Player Studio is reachable: the player closes first, then the shown layout goes to the studio. */
  onEditInStudio?: (layout: Layout) => void;
  /** A Visualizer Studio preview, shown as the draft for this visit. */
  preview?: Layout | null;
  store?: ControllerStore;
  layouts?: LayoutStore;
  /** The player-transition check: after `ms` the player tells its stage and leaves. */
  interruption?: { ms: number; fired(stage: string): void };
  /** Told whether the player is open and covers the whole window (not entering or leaving). */
  onCovering?(covering: boolean): void;
}

const FOCUSABLE = "button:not(:disabled), select:not(:disabled), input:not(:disabled), [tabindex]:not([tabindex='-1'])";

function visibleFocusables(root: HTMLElement): HTMLElement[] {
  return inDocumentOrder([...root.querySelectorAll<HTMLElement>(FOCUSABLE)]).filter((el) => !el.closest("[inert], [data-faded]")
    && (typeof el.checkVisibility !== "function" || el.checkVisibility()));
}

const nextFrame = () => new Promise<void>((resolve) => {
  const timer = setTimeout(resolve, 100);
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => {
    clearTimeout(timer);
    resolve();
  });
});

const settleWindow = () => new Promise<void>((resolve) => {
  let quiet: ReturnType<typeof setTimeout>;
  const done = () => {
    clearTimeout(quiet);
    clearTimeout(limit);
    window.removeEventListener("resize", onResize);
    resolve();
  };
  const onResize = () => {
    clearTimeout(quiet);
    quiet = setTimeout(done, 32);
  };
  const limit = setTimeout(done, 300);
  quiet = setTimeout(done, 32);
  window.addEventListener("resize", onResize);
});

function sceneReady(root: HTMLElement | null): Promise<Readiness> {
  const images = [...(root?.querySelectorAll("img") ?? [])];
  const decoded = Promise.all(images.map((img) => (typeof img.decode === "function" ? img.decode().catch(() => undefined) : undefined)))
    .then((): Readiness => "ready");
  return Promise.race([decoded, new Promise<Readiness>((resolve) => setTimeout(() => resolve("pending"), 900))]);
}

export function FullscreenPlayer({
  onClose, fullscreen = null, homeFullscreen = false, onEditInStudio, store = controller, layouts = layoutStore(), preview = null, interruption,
  onCovering,
}: FullscreenPlayerProps) {
  const state = useController(store);
  const track = useMemo(() => shownTrack(state, store.mode), [state, store.mode]);
  const [experienceSettings] = useExperience();
  const fs = fullscreenOf(experienceSettings);
  const { settings: motionSettings, allowed: motion } = useMotion();
  const theme = useTheme();
  const { choices } = useChoices();
  const { draft, library, destination } = useLayouts(layouts);
  useEffect(() => void fontLibrary().load(), []);
  const enabled = enabledEnvironments(choices);
  const meter = useMeterChoice(theme).index;
  const [preset] = useState(readActivePreset);
  // A studio preview stands in for the draft until another destination is chosen.
  const [previewing, setPreviewing] = useState(preview !== null);
  const shownDestination: Destination = previewing ? { kind: "draft" } : destination;
  const choose = (next: Destination) => {
    setPreviewing(false);
    layouts.setDestination(next);
  };
  const resolved = resolveDestination({
    destination: shownDestination, draft, library, enabled, theme, meter, preview: previewing ? preview : null,
  });
  const layout = resolved.layout;
  const shownPreset = effectivePreset(layout, preset);
  const room = roomSceneOf(layout);
  // A choice inside a room destination updates it; inside a draft or saved room it is kept for this visit, in that room only.
  const [override, setOverride] = useState<{ room: string; index: number } | null>(null);
  const shownLayout = withInstrument(layout, override?.room ?? null, override?.index ?? null);
  const instrument = shownLayout.arrangement?.instrument ?? 0;
  const chooseInstrument = (i: number) => {
    if (destination.kind === "room" && !previewing) layouts.setDestination({ ...destination, instrument: i });
    else if (room) setOverride({ room: room.id, index: i });
  };

  // Taken once: the sequence runs with the settings in force when the player opened.
  const options = useRef({
    motion, entrance: motionSettings.entrance, exit: motionSettings.exit, duration: motionSettings.fullscreenMs,
    systemFullscreen: fs.systemFullscreen !== false,
  }).current;
  const [stage, setStage] = useState<Stage>(options.motion && options.entrance !== "off" ? "covering" : "preparing");
  const [entered, setEntered] = useState(false);
  const [error, setError] = useState("");
  const [ambientOverride, setAmbientOverride] = useState<boolean | null>(null);
  const [pickerOpen, setPickerOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const pressed = useRef(false);
  const shellOn = useRef(false);
  const afterClose = useRef<(() => void) | null>(null);
  const latest = useRef({ onClose, pickerOpen });
  latest.current = { onClose, pickerOpen };

  // Made in the effect, so a mount that is undone and redone starts one fresh sequence.
  const sequence = useRef<PlayerSequence | null>(null);
  const mounted = useRef({ fullscreen, homeFullscreen }).current;
  useEffect(() => {
    const { fullscreen, homeFullscreen } = mounted;
    const seq = new PlayerSequence(options, {
      wait: (ms) => new Promise((resolve) => setTimeout(resolve, Math.max(0, ms))),
      frame: nextFrame,
      settle: settleWindow,
      sceneReady: () => sceneReady(root.current),
      async prepareEnter() {
        if (homeFullscreen || !fullscreen) return;
        if (options.systemFullscreen && fullscreen.playerEntry) await fullscreen.playerEntry();
        else await fullscreen.set(true);
        shellOn.current = true;
      },
      async prepareExit() {
        if (!shellOn.current || !fullscreen) return;
        await fullscreen.set(false);
        shellOn.current = false;
      },
      returning: () => undefined,
      now: () => performance.now(),
      onStage: setStage,
      onEntered: setEntered,
      onError: setError,
      close() {
        // Closed before the window was restored (during the cover): still give the window back.
        if (shellOn.current && fullscreen) {
          shellOn.current = false;
          void fullscreen.set(false).catch(() => undefined);
        }
        latest.current.onClose();
        afterClose.current?.();
      },
    });
    sequence.current = seq;
    void seq.open();
    return () => seq.dispose();
  }, [options, mounted]);

  const leave = useCallback(() => void sequence.current?.leave(), []);

  // Open, the player hides the whole workspace: what moves under it would still be repainted.
  const covering = useRef(onCovering);
  covering.current = onCovering;
  const covers = stage === "open";
  useEffect(() => {
    if (!covers) return undefined;
    covering.current?.(true);
    return () => covering.current?.(false);
  }, [covers]);

  const [interrupt] = useState(() => interruption);
  useEffect(() => {
    if (!interrupt) return undefined;
    const timer = setTimeout(() => {
      interrupt.fired(root.current?.dataset.stage ?? "unknown");
      leave();
    }, Math.max(0, interrupt.ms));
    return () => clearTimeout(timer);
  }, [interrupt, leave]);

  // Focus moves in, and back to where it was when the player goes.
  const [before] = useState(() => document.activeElement as HTMLElement | null);
  useEffect(() => {
    root.current?.focus({ preventScroll: true });
    return () => {
      if (before?.isConnected) before.focus({ preventScroll: true });
    };
  }, [before]);

  const ambient = ambientOverride ?? fs.autoHide;
  const held = useCallback(() => {
    if (pressed.current || latest.current.pickerOpen) return true;
    const active = document.activeElement as HTMLElement | null;
    if (!active || active === root.current || !root.current?.contains(active)) return false;
    try {
      return active.matches(":focus-visible");
    } catch {
      return false;
    }
  }, []);
  const sceneSlot = useRef<HTMLDivElement>(null);
  const switcher = useRoomSwitch(room?.id ?? "", stage === "opening" || stage === "open", () => sceneSlot.current);
  const idle = useIdleControls({
    ambient, active: stage === "open" && switcher.status !== "switching", idleSeconds: fs.idleSeconds, leaveSeconds: fs.leaveSeconds ?? 0.35,
    fadeMs: motion ? fs.fadeMs ?? 280 : 0, held,
  });
  const departure = useDeparting(shownLayout, (l) => l.arrangement?.id ?? "", motion && !idle.hidden && stage === "open");
  const drawnRoom = roomSceneOf(departure.shown);

  useEffect(() => {
    const onOut = (e: PointerEvent) => {
      if (e.relatedTarget === null) idle.leave();
    };
    const onBlur = () => idle.leave();
    const onUp = () => void (pressed.current = false);
    document.addEventListener("pointerout", onOut);
    window.addEventListener("blur", onBlur);
    window.addEventListener("pointerup", onUp, true);
    window.addEventListener("pointercancel", onUp, true);
    return () => {
      document.removeEventListener("pointerout", onOut);
      window.removeEventListener("blur", onBlur);
      window.removeEventListener("pointerup", onUp, true);
      window.removeEventListener("pointercancel", onUp, true);
    };
  }, [idle]);

  /** Reveals and focuses the first (or last) control once it can take focus. */
  const revealAndFocus = useCallback((last: boolean) => {
    idle.reveal();
    const until = Date.now() + Math.max(300, fs.fadeMs ?? 280);
    const attempt = () => {
      const el = root.current;
      if (!el) return;
      const list = visibleFocusables(el).filter((c) => !c.hasAttribute("data-recovery"));
      // The toolbar is where the recovery leads; Shift+Tab goes to the very last control.
      const target = last ? list[list.length - 1] : list.find((c) => c.closest(".fs-topbar")) ?? list[0];
      if (target) target.focus();
      else if (Date.now() < until) setTimeout(attempt, 30);
    };
    setTimeout(attempt, 0);
  }, [idle, fs.fadeMs]);

  const onKeyDown = (e: ReactKeyboardEvent<HTMLDivElement>) => {
    if (e.defaultPrevented) return;
    if (e.key === "Escape") {
      if (document.querySelector(".quit-dialog, .farewell")) return;
      e.preventDefault();
      leave();
      return;
    }
    if (e.key === "Tab") {
      e.preventDefault();
      if (idle.hidden) {
        revealAndFocus(e.shiftKey);
        return;
      }
      idle.reveal();
      const list = visibleFocusables(root.current!);
      if (list.length === 0) return;
      const at = list.indexOf(document.activeElement as HTMLElement);
      const next = e.shiftKey ? (at <= 0 ? list.length - 1 : at - 1) : (at < 0 || at === list.length - 1 ? 0 : at + 1);
      list[next].focus();
      return;
    }
    idle.reveal();
  };

  const environments = choices.environments;
  const message = resolved.unavailable ? (environments ? UNAVAILABLE_FOLLOWING : UNAVAILABLE_CLASSIC) : "";
  const entryAnimated = options.motion && options.entrance !== "off";
  const exitAnimated = options.motion && options.exit !== "off";
  const entryVeil = entryAnimated && (stage === "opening" || !entered);
  const exitCover = exitAnimated && entered && (stage === "restoring" || stage === "closing");
  const duration = options.duration;
  const style = {
    "--fullscreen-duration": `${duration}ms`,
    "--fade-ms": `${motion ? fs.fadeMs ?? 280 : 0}ms`,
  } as CSSProperties;

  const veilArt = (exit: boolean) => {
    const kind = exit ? options.exit : options.entrance;
    if (kind === "ascii-mibbin" || kind === "ascii-orbit") return <AsciiScene kind={kind} exit={exit} ms={duration} />;
    if (kind === "artwork" || kind === "logo") {
      return (
        <div className="fs-interlude" style={{ "--song-cover": cssUrl(track.artwork) || "none" } as CSSProperties}>
          {kind === "logo" ? (
            <><MibbinImage /><strong>PLINKARD</strong></>
          ) : (
            <><Artwork src={track.artwork} className="fs-interlude-art" /><strong>{track.title}</strong><span>{track.artist}</span></>
          )}
        </div>
      );
    }
    return null;
  };

  const controlsHidden = idle.hidden;
  const line = `${layout.name}${layout.showVisualizer ? ` / ${shownPreset.name}` : ""} · ${ambient ? `Auto-hide after ${fs.idleSeconds}s` : "Interactive"} · Esc to exit`;

  return (
    <div ref={root} className="fs-player" data-fullscreen-player="" data-stage={stage} data-controls={controlsHidden ? "hidden" : "shown"}
      data-entry={options.entrance} data-exit={options.exit} role="dialog" aria-modal="true" aria-label="Fullscreen player" tabIndex={-1}
      style={style} onKeyDown={onKeyDown} onPointerMove={idle.reveal} onPointerEnter={idle.reveal}
      onPointerDown={() => {
        pressed.current = true;
        idle.reveal();
      }}
      onFocus={(e) => {
        if (e.target !== root.current) idle.reveal();
      }}>
      <div ref={sceneSlot} className="fs-scene-slot" data-departing={departure.departing ? "" : undefined} data-room-status={switcher.status}>
        {drawnRoom ? (
          <RoomScene key={`${drawnRoom.id}:${switcher.retries}`} layout={departure.shown} scene={drawnRoom} track={track} state={state}
            store={store} preset={effectivePreset(departure.shown, preset)} index={departure.shown.arrangement?.instrument ?? 0} onInstrument={chooseInstrument}
            transport={idle.mounted} clean={idle.hidden} />
        ) : (
          <ClassicScene layout={departure.shown} track={track} state={state} preset={effectivePreset(departure.shown, preset)} store={store}
            transport={idle.mounted} />
        )}
      </div>
      <header className="fs-topbar" data-faded={controlsHidden ? "" : undefined} inert={controlsHidden || undefined}>
        <div className="fs-brand">
          {/* The user's replacement picture when there is one, as in the sidebar. */}
          <MibbinImage />
          <span>PLINKARD</span>
        </div>
        <div className="fs-tools">
          {choices.playerStudio && onEditInStudio ? (
            <button type="button" className="fs-tool" aria-label="Edit in Player Studio" title="Player Studio"
              onClick={() => {
                afterClose.current = () => onEditInStudio(shownLayout);
                leave();
              }}>
              <LayoutTemplate size={16} aria-hidden="true" />
              <span>Player Studio</span>
            </button>
          ) : null}
          <EnvironmentPicker destination={shownDestination} unavailable={resolved.unavailable} library={library} enabled={enabled}
            theme={theme} playerStudio={choices.playerStudio} studioPreview={previewing} choose={choose} />
          {room && (room.instruments?.length ?? 0) > 1 ? (
            <label className="fs-environment">
              <span className="visually-hidden">Player visualizer</span>
              <select aria-label="Player visualizer" value={String(instrument)} onChange={(e) => chooseInstrument(Number(e.currentTarget.value))}>
                {room.instruments!.map((name, i) => <option key={name} value={i}>{name}</option>)}
              </select>
            </label>
          ) : null}
          <LayoutPicker current={layout} library={library} enabled={enabled} artwork={track.artwork} environments={environments}
            choose={choose} onOpenChange={setPickerOpen} />
          <button type="button" className="fs-tool" aria-label="Ambient listening" aria-pressed={ambient}
            onClick={() => setAmbientOverride(!ambient)}>
            <Waves size={16} aria-hidden="true" />
            <span>{ambient ? "Ambient" : "Interactive"}</span>
          </button>
          <button type="button" className="fs-tool icon-only" aria-label="Hide player controls" title="Hide player controls"
            onClick={() => {
              if (!pressed.current) idle.hide();
            }}>
            <EyeOff size={16} aria-hidden="true" />
          </button>
          <button type="button" className="fs-tool icon-only" aria-label="Close fullscreen player" title="Close fullscreen player" onClick={leave}>
            <Minimize2 size={16} aria-hidden="true" />
          </button>
        </div>
      </header>
      {controlsHidden ? (
        <button type="button" className="fs-recovery" data-recovery="" aria-label="Show player controls"
          aria-description={RECOVERY_DESCRIPTION} onClick={() => revealAndFocus(false)}>
          <Eye size={16} aria-hidden="true" />
        </button>
      ) : null}
      <footer className="fs-bottom" data-faded={controlsHidden ? "" : undefined}>
        <span>{line}</span>
      </footer>
      {message || error ? <p className="fs-message" role="alert">{error || message}</p> : null}
      {room && switcher.status === "pending" ? <p className="fs-room-status" role="status">{preparingText(layout.name)}</p> : null}
      {room && switcher.status === "failed" ? (
        <div className="fs-room-failed" role="alert">
          <p>{failedText(layout.name)}</p>
          <button type="button" className="fs-tool" onClick={switcher.retry}>Retry environment</button>
          <button type="button" className="fs-tool" onClick={() => choose(enabled.length > 0 ? { kind: "room", id: "modern" } : FOLLOW)}>
            Listen in Default
          </button>
        </div>
      ) : null}
      {entryVeil ? (
        <div className="fs-entry-veil" data-entry-veil="" aria-hidden="true" style={{
          "--signal-ms": `${duration}ms`, "--entry-cover": `${Math.min(75, 0.2 * duration)}ms`,
        } as CSSProperties}>
          {veilArt(false)}
        </div>
      ) : null}
      {exitCover ? (
        <div className="fs-exit-cover" data-exit-cover="" aria-hidden="true" style={{
          "--cover-ms": `${Math.min(75, 0.2 * duration)}ms`, "--reveal-ms": `${duration}ms`, "--song-cover": cssUrl(track.artwork) || "none",
        } as CSSProperties}>
          {veilArt(true)}
        </div>
      ) : null}
    </div>
  );
}
