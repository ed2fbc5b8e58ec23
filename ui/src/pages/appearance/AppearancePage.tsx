// The "Appearance" page of the main window: choosing the theme and tailoring it.
// Every change applies at once and reaches the other windows through storage.
import { useEffect, useMemo, useState } from "react";
import "./Appearance.css";
import { useArtworkPalette } from "../../common/media";
import { THEMES, themeStore, useAppearance, useFinish, useTheme, type ThemeId } from "../../common/theme";
import { isThemeAllowed, useChoices } from "../../shell/choices";
import { controller } from "../../common/controller";
import { DefaultEditor, type DefaultSection } from "./DefaultEditor";
import { FinishEditor, type FinishSection } from "./FinishEditor";
import { effectiveAccent, sectionsFor, type Section } from "./model";
import { ThemesSection, type GuideLoader } from "./ThemesSection";
import { useShownTrack } from "./track";

export function AppearancePage({ guide }: { guide?: GuideLoader } = {}) {
  const theme = useTheme();
  const { choices } = useChoices();
  const themes = useMemo(() => THEMES.filter((t) => isThemeAllowed(t.id, choices)), [choices]);
  const sections = sectionsFor(theme);
  const [wanted, setSection] = useState<Section>("Themes");
  const section: Section = sections.includes(wanted) ? wanted : "Themes";
  const [record, setRecord, message] = useAppearance();
  const track = useShownTrack();
  const palette = useArtworkPalette(track.artwork);
  const live = controller.mode === "live";

  // The theme store's "Album colors" follow the artwork the page shows.
  useEffect(() => {
    themeStore().setArtworkPalette(palette.slice(0, 2));
  }, [palette]);

  return (
    <div className="appearance" data-skin-surface="" data-theme-editor={theme}>
      <nav className="ap-rail" aria-label="Appearance">
        <div className="ap-sections" role="group" aria-label="Appearance sections">
          {sections.map((s) => (
            <button key={s} type="button" className="ap-section" aria-pressed={s === section}
              onClick={() => setSection(s)}>{s}</button>
          ))}
        </div>
      </nav>
      <div className="ap-content">
        {section === "Themes" && (
          <ThemesSection themes={themes} current={theme} guide={guide} track={track}
            select={(id: ThemeId) => themeStore().selectTheme(id)}
            customize={() => setSection(theme === "modern" ? "Color" : "Palette")} />
        )}
        {section !== "Themes" && theme === "modern" && (
          <DefaultEditor section={section as DefaultSection} record={record} set={setRecord} message={message}
            palette={palette} accent={effectiveAccent(record, palette)} track={track} live={live} />
        )}
        {section !== "Themes" && theme !== "modern" && (
          <SkinEditor theme={theme} section={section as FinishSection} palette={palette} track={track} />
        )}
      </div>
    </div>
  );
}

function SkinEditor({ theme, section, palette, track }: {
  theme: Exclude<ThemeId, "modern">;
  section: FinishSection;
  palette: readonly string[];
  track: ReturnType<typeof useShownTrack>;
}) {
  const finish = useFinish(theme);
  return <FinishEditor key={theme} theme={theme} section={section} finish={finish} artwork={palette} track={track} />;
}
