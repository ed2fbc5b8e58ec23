// "Notifications": in-app notices, their categories, desktop toasts and the two tests.
import type { Bridge } from "../../shell/bridge";
import { cutText, errorText } from "../../common/controller/checks";
import type { NoticeBus } from "../../common/controller/notices";
import { type NotificationSettings } from "../../common/storage";
import { Select, SettingsGroup, Slider, Switch } from "./controls";
import { useExperienceEdit } from "./edit";

const CATEGORIES: [keyof NotificationSettings["categories"], string][] = [
  ["volume", "Volume presets, cycle and steps"],
  ["actions", "Listening actions and timers"],
  ["media", "Media controls"],
  ["system", "App status and errors"],
];

export const TEST_NOTICE = {
  key: "test", title: "Notifications are ready", detail: "Your controller actions appear here.", category: "system", kind: "success",
} as const;

export function NotificationsSection({ live, bridge, notices, preferencesConfirmed }: {
  live: boolean; bridge: Bridge; notices: NoticeBus; preferencesConfirmed: boolean;
}) {
  const [settings, edit] = useExperienceEdit();
  const n = settings.notifications;
  const set = (patch: Partial<NotificationSettings>) => edit((s) => ({ ...s, notifications: { ...s.notifications, ...patch } }));
  const desktopTest = () => {
    bridge.invoke("notification_test", { desktop: true }).catch((error) => {
      notices.publish({
        key: "error", title: "Desktop test unavailable", detail: cutText(errorText(error), 240), category: "system", kind: "error",
      });
    });
  };
  return (
    <SettingsGroup title="Notifications" hint="Brief feedback without a queue of old actions.">
      <Switch label="Show action notifications" checked={n.enabled} onChange={(v) => set({ enabled: v })} />
      <Slider label="Notification duration" value={n.duration} onChange={(v) => set({ duration: v })}
        shape={{ min: 1, max: 8, step: 0.2, unit: "s" }} />
      <Select label="Notification position" value={n.position} onChange={(v) => set({ position: v })}
        options={[["bottom-right", "Bottom right"], ["bottom-left", "Bottom left"], ["top-right", "Top right"]]} />
      <div className="settings-subgroup" role="group" aria-label="Notification categories" data-group-label="Notification categories">
        {CATEGORIES.map(([key, label]) => (
          <Switch key={key} label={label} checked={n.categories[key]}
            onChange={(v) => edit((s) => ({
              ...s, notifications: { ...s.notifications, categories: { ...s.notifications.categories, [key]: v } },
            }))} />
        ))}
      </div>
      <Switch label="Show desktop toasts while minimized" checked={n.desktop} onChange={(v) => set({ desktop: v })}
        hint="Desktop toasts are opt-in and appear without taking focus. The browser preview only shows in-app feedback." />
      <div className="settings-actions">
        <button type="button" className="settings-button" disabled={!n.enabled} onClick={() => void notices.publish({ ...TEST_NOTICE })}>
          Test notification
        </button>
        {live && (
          <button type="button" className="settings-button" disabled={!(preferencesConfirmed && n.desktop && n.enabled)} onClick={desktopTest}>
            Minimize &amp; test desktop toast
          </button>
        )}
      </div>
    </SettingsGroup>
  );
}
