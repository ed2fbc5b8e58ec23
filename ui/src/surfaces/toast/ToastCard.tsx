// One notice as a card: the desktop toast window shows it alone; the main
// window's in-app notices add the read and dismiss controls.
import { Check, Info, TriangleAlert, X, type LucideProps } from "lucide-react";
import type { ComponentType } from "react";
import type { Notice, NoticeKind } from "../../common/controller/types";
import "./ToastCard.css";

export const SuccessIcon = Check;
export const InfoIcon = Info;
export const ErrorIcon = TriangleAlert;

export function kindIcon(kind: NoticeKind): ComponentType<LucideProps> {
  return kind === "error" ? ErrorIcon : kind === "success" ? SuccessIcon : InfoIcon;
}

export interface ToastCardProps {
  notice: Notice;
  closing?: boolean;
  primary?: boolean;
  count?: number;
  onRead?: () => void;
  onClose?: () => void;
}

export function ToastCard({ notice, closing = false, primary, count = 1, onRead, onClose }: ToastCardProps) {
  const Icon = kindIcon(notice.kind);
  const classes = ["toast-card", `toast-${notice.kind}`];
  if (closing) classes.push("toast-leaving");
  const readLabel = `Read notification, ${notice.title}${count > 1 ? `, ${count} notifications` : ""}`;
  return (
    <div className={classes.join(" ")} data-primary={primary ? "" : undefined} inert={closing}>
      {onRead ? (
        <button type="button" className="toast-icon" aria-haspopup="dialog" aria-label={readLabel} onClick={onRead}>
          <Icon size={17} aria-hidden="true" />
          {count > 1 ? <small className="toast-count">{count}</small> : null}
        </button>
      ) : (
        <span className="toast-icon">
          <Icon size={17} aria-hidden="true" />
        </span>
      )}
      {/* The service's texts are text, never markup. */}
      <div className="toast-text">
        <strong>{notice.title}</strong>
        <p>{notice.detail}</p>
      </div>
      {onClose ? (
        <button type="button" className="toast-close" aria-label={`Dismiss ${notice.title}`} onClick={onClose}>
          <X size={14} aria-hidden="true" />
        </button>
      ) : null}
    </div>
  );
}
