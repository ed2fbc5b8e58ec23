// The mini player window's surface, behind the page shell's mini gate.
import "./CompactPlayers.css";

export { MiniPlayer } from "./mini/MiniPlayer";
