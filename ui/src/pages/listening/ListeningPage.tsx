// The "Listening" page of the main window.
export function ListeningPage() {
  return (
    <section className="page-placeholder" aria-label="Listening page">
      <p>Listening is on its way.</p>
    </section>
  );
}
