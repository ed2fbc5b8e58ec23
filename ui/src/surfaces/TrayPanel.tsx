// The tray panel window's surface ("Quick Controls").
import "./TrayPanel.css";

export function TrayPanel() {
  return (
    <section className="tray-panel" aria-label="Quick Controls">
      <header className="tray-header">Quick Controls</header>
      <p className="tray-note">Nothing playing</p>
    </section>
  );
}
