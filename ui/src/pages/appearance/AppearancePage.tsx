// The "Appearance" page of the main window.
export function AppearancePage() {
  return (
    <section className="page-placeholder" aria-label="Appearance page">
      <p>Appearance is on its way.</p>
    </section>
  );
}
