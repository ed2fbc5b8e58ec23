// The mini player window's surface, behind the page shell's mini gate.
import "./CompactPlayers.css";

export function MiniPlayer() {
  return (
    <section className="mini-player" aria-label="Mini player">
      <div className="mini-artwork" aria-hidden="true" />
      <div className="mini-text">
        <strong>Mini player</strong>
        <span>Nothing playing</span>
      </div>
    </section>
  );
}
