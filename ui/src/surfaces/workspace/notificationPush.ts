// Tells the shell the user's notification choices 150 ms after they change,
// so desktop toasts follow the in-app settings.
import type { Bridge } from "../../shell/bridge";
import { errorText } from "../../common/controller/checks";
import type { TrackedWork } from "../../common/controller/work";
import type { ExperienceSettings } from "../../common/storage/experience";

export const PUSH_DELAY_MS = 150;
const CATEGORY_ORDER = ["volume", "actions", "media", "system"] as const;

export interface ShellPreferences {
  enabled: boolean;
  desktop: boolean;
  durationMs: number;
  position: string;
  categories: string[];
  motion: boolean;
  motionMs: number;
  distance: number;
}

export function shellPreferences(settings: ExperienceSettings, motionAllowed: boolean): ShellPreferences {
  const n = settings.notifications;
  return {
    enabled: n.enabled,
    desktop: n.desktop,
    durationMs: Math.round(n.duration * 1000),
    position: n.position,
    categories: CATEGORY_ORDER.filter((c) => n.categories[c]),
    motion: motionAllowed,
    motionMs: Math.round(settings.motion.duration),
    distance: settings.motion.distance,
  };
}

const same = (a: ShellPreferences | null, b: ShellPreferences) => a !== null && JSON.stringify(a) === JSON.stringify(b);

export interface NotificationPushDeps {
  bridge: Bridge;
  work: TrackedWork;
  current(): ShellPreferences;
  report(text: string): void;
  onConfirmed?(): void;
}

export interface NotificationPush {
  /** The settings changed: send them after the delay (a further change restarts it). */
  changed(): void;
  /** Whether the shell confirmed the settings now in force. */
  confirmed(): boolean;
  dispose(): void;
}

export function notificationPush(deps: NotificationPushDeps): NotificationPush {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let endWork: (() => void) | null = null;
  let confirmed: ShellPreferences | null = null;
  let closed = false;

  const cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    endWork?.();
    endWork = null;
  };

  return {
    changed() {
      if (closed) return;
      cancel();
      const end = deps.work.begin();
      endWork = end;
      timer = setTimeout(() => {
        timer = null;
        endWork = null;
        const settings = deps.current();
        deps.bridge.invoke("notification_preferences", { settings }).then(() => {
          if (closed) return;
          confirmed = settings;
          deps.onConfirmed?.();
        }, (error) => {
          if (!closed) deps.report(errorText(error, "Could not update notification preferences."));
        }).finally(end);
      }, PUSH_DELAY_MS);
    },
    confirmed: () => same(confirmed, deps.current()),
    dispose() {
      closed = true;
      cancel();
    },
  };
}
