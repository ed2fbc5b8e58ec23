// Which view each workspace page shows. Pages not built yet keep the placeholder.
import type { ComponentType } from "react";
import { AppearancePage } from "../../pages/appearance/AppearancePage";
import { HomePage } from "../../pages/home/HomePage";
import { HotkeysPage } from "../../pages/hotkeys/HotkeysPage";
import { ListeningPage } from "../../pages/listening/ListeningPage";
import { SettingsPage } from "../../pages/settings/SettingsPage";
import { StudioPage } from "../../pages/studio/StudioPage";
import { PAGE_INFO, type Page } from "./pages";

const VIEWS: Partial<Record<Page, ComponentType>> = {
  home: HomePage,
  volume: ListeningPage,
  hotkeys: HotkeysPage,
  appearance: AppearancePage,
  settings: SettingsPage,
  studio: StudioPage,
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
