// The "Hotkeys" page of the main window.
export function HotkeysPage() {
  return (
    <section className="page-placeholder" aria-label="Hotkeys page">
      <p>Hotkeys is on its way.</p>
    </section>
  );
}
