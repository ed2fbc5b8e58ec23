// The desktop toast window's surface: empty until the shell sends a toast.
import { useEffect } from "react";
import "./DesktopToast.css";

export function DesktopToast() {
  useEffect(() => {
    const root = document.documentElement;
    root.classList.add("desktop-toast-surface");
    return () => root.classList.remove("desktop-toast-surface");
  }, []);
  return <div className="desktop-toast-content" role="status" aria-atomic="true" />;
}
