// What the cassette deck tells the cassette it holds: its tint, the tape
// fraction a wind is carrying, the winding preview and the cassette that is
// leaving during a swap. Outside the deck every value is absent.
import { createContext, useContext } from "react";

export interface OutgoingCassette {
  tint: string | null;
  title: string;
  artist: string;
  album: string;
  artwork: string;
  /** 0..1, or null without a duration. */
  position: number | null;
}

export interface TapeRoom {
  /** The finish colour, or null for the signature cassette. */
  tint: string | null;
  /** The fraction a button wind is carrying the tape to. */
  pack: number | null;
  /** The fraction a hand wind previews. */
  preview: number | null;
  outgoing: OutgoingCassette | null;
  /** The cassette flips out and back in (longer than the outgoing one is shown). */
  swapping: boolean;
}

export const NO_TAPE_ROOM: TapeRoom = { tint: null, pack: null, preview: null, outgoing: null, swapping: false };

export const TapeRoomContext = createContext<TapeRoom>(NO_TAPE_ROOM);

export const useTapeRoom = () => useContext(TapeRoomContext);
