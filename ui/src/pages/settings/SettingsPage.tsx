// The "Settings" page of the main window.
export function SettingsPage() {
  return (
    <section className="page-placeholder" aria-label="Settings page">
      <p>Settings is on its way.</p>
    </section>
  );
}
