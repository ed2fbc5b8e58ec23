// Which view each workspace page shows. Home comes with the workspace; every
// other page arrives in its own chunk on first use. To mount a page, give it
// a line in VIEWS.
import type { ComponentType } from "react";
import { lazyView } from "../../shell/lazyView";
import { HomePage } from "../../pages/home/HomePage";
import { PAGE_INFO, type Page } from "../../pages/workspace/pages";

const VIEWS: Partial<Record<Page, ComponentType>> = {
  home: HomePage,
  volume: lazyView(() => import("../../pages/listening/ListeningPage").then((m) => m.ListeningPage)),
  hotkeys: lazyView(() => import("../../pages/hotkeys/HotkeysPage").then((m) => m.HotkeysPage)),
  appearance: lazyView(() => import("../../pages/appearance/AppearancePage").then((m) => m.AppearancePage)),
  settings: lazyView(() => import("../../pages/settings/SettingsPage").then((m) => m.SettingsPage)),
  studio: lazyView(() => import("../../pages/studio/StudioPage").then((m) => m.StudioPage)),
  player: lazyView(() => import("../../pages/playerStudio/PlayerStudioPage").then((m) => m.PlayerStudioPage)),
};

export function PageView({ page }: { page: Page }) {
  const View = VIEWS[page];
  if (View) return <View />;
  return (
    <section className="page-placeholder" aria-label={`${PAGE_INFO[page].title} page`}>
      <p>{PAGE_INFO[page].title} is on its way.</p>
    </section>
  );
}
