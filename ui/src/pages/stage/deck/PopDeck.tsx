// The jackets of the y2k and myspace skins: a chrome portable disc with its LCD
// and a profile page with a listening log. Both play or pause on a press and
// seek with a slider through the confirmed seek.
import { Users } from "lucide-react";
import { useContext, useEffect, useRef, useState } from "react";
import { controller, useController } from "../../../common/controller";
import { errorText, finite } from "../../../common/controller/checks";
import type { ControllerState, ControllerStore } from "../../../common/controller/types";
import { useCoverExchangeContext } from "../../../common/media";
import { HeldBox, useHeldBox } from "../../../common/render";
import { StillBoxes } from "../../../common/scenery";
import { mediaKey, trackKey, useSeek } from "../../../common/timeline";
import { Artwork } from "../../player/parts";
import type { JacketProps } from "../registry";
import { CueMarks, SignatureStamp, useCues } from "./deckMemory";
import { DeckSeek } from "./DeckSeek";
import { turnFilm } from "./film";
import { JogContext } from "./jog";
import { deckAbility, deckFraction, deckReadout, togglePlayback, type DeckAbility } from "./popModel";
import "./popDeck.css";

export const LCD_SEGMENTS = 24;

export type PopDeckProps = JacketProps & { store?: ControllerStore };

interface Deck {
  state: ControllerState;
  ability: DeckAbility;
  identity: string;
  duration: number;
  time: number;
  pending: boolean;
  fraction: number | null;
  readout: string;
  error: string;
  toggling: boolean;
  dismiss(): void;
  toggle(): void;
  setDrag(value: number | null): void;
  seek(value: number, from: string): void;
}

function useDeck({ track, progress, interactive, store = controller }: PopDeckProps): Deck {
  const state = useController(store);
  const preview = store.mode === "simulation";
  const ability = deckAbility(state, preview, track);
  const hook = useSeek(state, store);
  const jog = useContext(JogContext);
  const [drag, setDrag] = useState<number | null>(null);
  const [error, setError] = useState("");
  const [toggling, setToggling] = useState(false);
  const busy = useRef(false);
  const alive = useRef(true);
  useEffect(() => () => void (alive.current = false), []);

  const identity = hook.source;
  const { clearError } = hook;
  // A new track, media identity or seekability drops any drag and error.
  useEffect(() => {
    setDrag(null);
    setError("");
    clearError();
  }, [identity, ability.seekable, track.title, track.artist, clearError]);

  const duration = finite(state.media?.durationSeconds);
  const moving = drag !== null || jog.preview !== null || hook.pending;
  const time = drag ?? jog.preview ?? hook.position;
  const input = { usable: ability.usable, time, duration, moving, pending: hook.pending, progress };

  const toggle = () => {
    if (busy.current || !interactive || !ability.playable) return;
    // Only the state this press was drawn for: a changed track or playing state is a stale press.
    const now = store.snapshot();
    if (trackKey(now) !== trackKey(state) || now.playing !== state.playing) return;
    busy.current = true;
    setToggling(true);
    setError("");
    togglePlayback(store, preview)
      .catch((failure: unknown) => { if (alive.current) setError(errorText(failure)); })
      .finally(() => {
        busy.current = false;
        if (alive.current) setToggling(false);
      });
  };

  const seek = (value: number, from: string) => {
    const now = store.snapshot();
    if (from !== trackKey(now) || !deckAbility(now, preview, track).seekable) return;
    void hook.seek(value);
  };

  return {
    state, ability, identity, duration, time, pending: hook.pending, fraction: deckFraction(input), readout: deckReadout(input),
    error: error || hook.error, toggling,
    dismiss: () => { setError(""); hook.clearError(); },
    toggle, setDrag, seek,
  };
}

function DeckError({ text, onDismiss }: { text: string; onDismiss(): void }) {
  if (!text) return null;
  return (
    <button type="button" className="deck-error" aria-label="Dismiss" onClick={onDismiss}>
      <span role="alert">{text}</span> ×
    </button>
  );
}

function Slider({ deck, label, className }: { deck: Deck; label: string; className: string }) {
  return (
    <DeckSeek label={label} className={className} duration={deck.duration} position={deck.time} pending={deck.pending}
      enabled={deck.ability.seekable} identity={deck.identity} onDraft={deck.setDrag} onSeek={deck.seek} />
  );
}

function JewelJacket(props: PopDeckProps & { deck: Deck }) {
  const { track, playing, interactive, deck, className } = props;
  const exchange = useCoverExchangeContext();
  const turning = useContext(JogContext).preview !== null;
  const cues = useCues(mediaKey(deck.state));
  const lit = Math.round((deck.fraction ?? 0) * LCD_SEGMENTS);
  const live = playing ? "true" : "false";
  const exchanging = exchange ? "true" : undefined;
  // Each step of the film (12 a second) repaints the disc: written between the meter's frames, in frames of its
  // own, it is not painted as one box with the meter or the sidebar and everything between them. Play starts it
  // afresh, as the turn lies at its start while paused.
  const film = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    const el = film.current;
    return el ? turnFilm(el) : undefined;
  }, [live]);
  // Held: the read-out, the segments and the slider moving each second lay out and repaint only the LCD.
  const lcd = useRef<HTMLDivElement>(null);
  useHeldBox(lcd);
  return (
    // The jackets draw their own controls: the skin's button rules stay out (data-composition).
    <div className={`jewel-jacket${className ? ` ${className}` : ""}`} data-composition="" data-live={live} data-exchanging={exchanging}
      aria-hidden={interactive ? undefined : true}>
      <div className="jewel-case">
        {/* The case and disc under the turning film, pictured once (live while the disc is turned by hand). */}
        <StillBoxes parts=".jewel-disc" hold={turning} />
        <div className="jewel-disc" data-live={live} data-exchanging={exchanging}>
          {exchange ? <Artwork key={`out:${exchange.cover}`} src={exchange.cover} className="jewel-face jewel-outgoing" /> : null}
          <Artwork key={`in:${track.artwork}`} src={track.artwork} className="jewel-face jewel-incoming" />
          <span ref={film} className="jewel-film" />
          {interactive ? (
            <button type="button" className="jewel-hub" aria-label={`${playing ? "Pause" : "Play"} disc`}
              disabled={deck.toggling || !deck.ability.playable} onClick={deck.toggle}>
              {playing ? "Ⅱ" : "▶"}
            </button>
          ) : <span className="jewel-hub" />}
        </div>
        <div className="jewel-body">
          <span className="jewel-badge">PLINKARD<small>DISC·MAN</small></span>
          <div ref={lcd} className="jewel-lcd">
            <div className="lcd-row">
              <span className="lcd-mode">{playing ? "▶ PLAY" : "Ⅱ HOLD"}</span>
              <span className="lcd-read">{deck.readout}</span>
            </div>
            <span className="lcd-title">{track.title || "No track"}</span>
            <span className="lcd-artist">{track.artist || "Spotify"}</span>
            <span className="lcd-rail">
              <span className="lcd-segments">
                {Array.from({ length: LCD_SEGMENTS }, (_, i) => <span key={i} data-on={i < lit ? "true" : undefined} />)}
              </span>
              {interactive && deck.ability.usable ? <CueMarks cues={cues} duration={deck.duration} /> : null}
              {interactive ? <Slider deck={deck} label="Seek on LCD" className="lcd-seek" /> : null}
            </span>
          </div>
          <span className="jewel-stamp">DIGITAL AUDIO <b>◎</b> STEREO</span>
        </div>
        <DeckError text={deck.error} onDismiss={deck.dismiss} />
      </div>
    </div>
  );
}

function ProfileJacket(props: PopDeckProps & { deck: Deck }) {
  const { track, playing, interactive, deck, className, store } = props;
  const percent = (deck.fraction ?? 0) * 100;
  return (
    <div className={`profile-jacket${className ? ` ${className}` : ""}`} data-composition="" data-live={playing ? "true" : "false"}>
      <div className="profile-case">
        <div className="pj-mast">
          <Users className="pj-people" aria-hidden="true" size={14} />
          <span>my music</span>
          <span>my mood</span>
          <SignatureStamp reacting={interactive} store={store} />
        </div>
        <div className="pj-body">
          <div className="pj-photo">
            <Artwork key={track.artwork} src={track.artwork} className="pj-cover" />
            {interactive ? (
              <button type="button" className="pj-play" aria-label={`${playing ? "Pause" : "Play"} profile track`}
                disabled={deck.toggling || !deck.ability.playable} onClick={deck.toggle}>
                {playing ? "Ⅱ" : "▶"}
              </button>
            ) : null}
            <span className="pj-online">{playing ? "♫ Online now" : "Ⅱ Paused"}</span>
          </div>
          <div className="pj-log">
            <span className="pj-heading">{playing ? "I’m listening to…" : "Last played"}</span>
            <strong className="pj-title">{track.title || "No track"}</strong>
            <span className="pj-artist">by {track.artist || "Spotify"}</span>
          </div>
        </div>
        {/* Held: the meter and the read-out moving each second lay out and repaint only themselves. */}
        <HeldBox>{(ref) => (
          <div ref={ref} className="pj-meter">
            <span className="pj-bar"><span className="pj-fill" style={{ width: `${percent}%` }} /></span>
            {interactive ? <span className="pj-heart" aria-hidden="true" style={{ left: `${percent}%` }}>♥</span> : null}
            {interactive ? <Slider deck={deck} label="Seek profile track" className="pj-seek" /> : null}
          </div>
        )}</HeldBox>
        <HeldBox>{(ref) => <span ref={ref} className="pj-read">{deck.readout}</span>}</HeldBox>
        <DeckError text={deck.error} onDismiss={deck.dismiss} />
      </div>
    </div>
  );
}

export function PopDeck(props: PopDeckProps) {
  const deck = useDeck({ ...props, interactive: props.interactive ?? false });
  if (props.skin === "y2k") return <JewelJacket {...props} deck={deck} />;
  if (props.skin === "myspace") return <ProfileJacket {...props} deck={deck} />;
  return null;
}

export default PopDeck;
