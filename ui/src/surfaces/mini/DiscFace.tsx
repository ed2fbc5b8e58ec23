// The y2k deck face: the disc player deck of the workspace (its own chunk),
// still, with the cover exchange the mini player runs on a track change.
import { CoverExchangeContext, type CoverExchange } from "../../common/media/cover";
import type { ControllerState, ControllerStore } from "../../common/controller/types";
import { lazyView } from "../../shell/lazyView";
import type { PopDeckProps } from "../../pages/stage/deck/PopDeck";
import { progressOf } from "../../pages/stage/jacketRules";

// Nothing stands in when the chunk fails: the face keeps its label and the keys stay below.
const PopDeck = lazyView<PopDeckProps>(() => import("../../pages/stage/deck/PopDeck").then((m) => m.PopDeck), true);

export interface DiscFaceProps {
  track: { title: string; artist: string; album?: string; artwork: string };
  state: ControllerState;
  store: ControllerStore;
  exchange: CoverExchange | null;
  label: string;
}

export function DiscFace({ track, state, store, exchange, label }: DiscFaceProps) {
  return (
    <div className="mini-face mini-jacket" role="group" aria-label={label} data-exchange={exchange ? "true" : undefined}>
      <CoverExchangeContext.Provider value={exchange}>
        <PopDeck skin="y2k" track={{ title: track.title, artist: track.artist, album: track.album ?? "", artwork: track.artwork }}
          playing={state.playing} progress={progressOf(state.media?.positionSeconds, state.media?.durationSeconds)}
          interactive={false} store={store} className="mini-jewel" />
      </CoverExchangeContext.Provider>
    </div>
  );
}
