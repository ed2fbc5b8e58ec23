// How every editor is framed: a collapsible section, or a titled block inline.
import type { ReactNode } from "react";

export function EditorSection({ title, inline = false, open = true, className = "", children }: {
  title: string; inline?: boolean; open?: boolean; className?: string; children: ReactNode;
}) {
  if (inline) {
    return (
      <section className={`studio-editor ${className}`} role="group" aria-label={title}>
        <h4>{title}</h4>
        {children}
      </section>
    );
  }
  return (
    <details className={`studio-editor ${className}`} open={open}>
      <summary>{title}</summary>
      <div className="studio-editor-body">{children}</div>
    </details>
  );
}
