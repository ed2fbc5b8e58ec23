// The "Now playing" page of the main window.
export function HomePage() {
  return (
    <section className="page-placeholder" aria-label="Now playing page">
      <p>Now playing is on its way.</p>
    </section>
  );
}
