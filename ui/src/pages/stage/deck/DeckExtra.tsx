// The drawer that follows the instrument in the y2k and myspace rooms: cue
// memory on the disc deck, the pixel signature on the profile.
import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { controller } from "../../../common/controller";
import type { ControllerStore } from "../../../common/controller/types";
import type { ThemeId } from "../../../common/theme/themes";
import { CueMemory } from "./CueMemory";
import { SignatureBench } from "./SignatureBench";
import "./deckExtra.css";

export interface DeckExtraProps {
  skin: ThemeId;
  index: number;
  suspended?: boolean;
  clean?: boolean;
  store?: ControllerStore;
}

const NAMES: Partial<Record<ThemeId, string>> = { y2k: "Cue memory", myspace: "Pixel signature" };

export function DeckExtra({ skin, suspended = false, clean = false, store = controller }: DeckExtraProps) {
  const name = NAMES[skin];
  const [open, setOpen] = useState(false);
  // The workbench keeps its undo steps once it has been opened.
  const [opened, setOpened] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  const close = useRef<HTMLButtonElement>(null);
  const panelId = useId();
  const away = suspended || clean;

  useEffect(() => {
    if (away) setOpen(false);
  }, [away]);
  useEffect(() => {
    if (open) close.current?.focus();
  }, [open]);

  if (!name) return null;
  const shut = () => {
    setOpen(false);
    trigger.current?.focus();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    event.stopPropagation();
    shut();
  };
  const shown = open && !away;

  return (
    <div className="deck-extra" data-skin={skin} hidden={away || undefined}>
      <button ref={trigger} type="button" className="deck-extra-trigger" aria-expanded={shown} aria-controls={panelId}
        onClick={() => {
          setOpened(true);
          setOpen(!open);
        }}>{name}</button>
      {shown || (skin === "myspace" && opened) ? (
        <section id={panelId} className="deck-extra-panel" aria-label={name} hidden={!shown || undefined} onKeyDown={onKeyDown}>
          <header className="deck-extra-head">
            <h3>{name}</h3>
            <button ref={close} type="button" className="deck-extra-close" aria-label={`Close ${name}`} onClick={shut}>×</button>
          </header>
          {skin === "y2k" ? <CueMemory store={store} /> : <SignatureBench open={shown} reacting={shown} skin={skin} store={store} />}
        </section>
      ) : null}
    </div>
  );
}

export default DeckExtra;
