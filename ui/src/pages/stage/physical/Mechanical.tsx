// The mechanical rooms of the workspace home: the cassette deck and the
// hi-fi stack (retro), the portable disc player (y2k) and the listening
// studio (risograph).
import { CassetteDeck } from "./CassetteDeck";
import type { MechanicalProps } from "./hardware";
import { HifiStack } from "./HifiStack";
import { ListeningStudio } from "./ListeningStudio";
import { Portable } from "./Portable";
import "./tape.css";
import "./mechanical.css";

export type { MechanicalProps } from "./hardware";

function Room(props: MechanicalProps) {
  switch (props.skin) {
    case "y2k": return <Portable {...props} />;
    case "retro": return props.index === 1 ? <HifiStack {...props} /> : <CassetteDeck {...props} />;
    case "risograph": return <ListeningStudio {...props} />;
    default: return null;
  }
}

/** The room inside its "hardware" size container, which its style sheet queries. */
export function Mechanical(props: MechanicalProps) {
  return <div className="mc-room"><Room {...props} /></div>;
}
