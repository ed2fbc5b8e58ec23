// The main window's workspace. The frame, pages and player bar arrive with
// their own work; this is the surface the page shell loads for "main".
import "./Workspace.css";

export function Workspace() {
  return (
    <div className="workspace">
      <header className="workspace-titlebar">
        <span className="workspace-brand">Plinkard</span>
      </header>
      <main className="workspace-page">
        <h1>Plinkard</h1>
        <p>Your workspace is on its way.</p>
      </main>
    </div>
  );
}
