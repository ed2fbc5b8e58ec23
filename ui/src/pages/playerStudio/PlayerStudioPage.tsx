// The workspace's "Player Studio" page: the editor over the page's layout
// library and draft, the controller's track and the studio's active look.
import { useCallback, useEffect, useMemo } from "react";
import { controller, useController } from "../../common/controller";
import {
  destinationOf, enabledEnvironments, environmentPicker, fontLibrary, layoutStore, optionValue, unavailableReason, useLayouts,
  type Layout,
} from "../../common/layouts";
import { BUILT_IN_PRESETS, isPreset, useVisualizerLibrary } from "../../common/presets";
import { useStoredState } from "../../common/storage";
import { useTheme } from "../../common/theme";
import { useChoices } from "../../shell/choices";
import { useWorkspace } from "../workspace/context";
import { ACTIVE_PRESET_KEY } from "../player/FullscreenPlayer";
import { shownTrack } from "../player/track";
import { PlayerStudio } from "./PlayerStudio";

export function PlayerStudioPage() {
  const workspace = useWorkspace();
  const store = layoutStore();
  const { draft, library, previous, destination, message } = useLayouts(store);
  const state = useController();
  const track = useMemo(() => shownTrack(state, controller.mode), [state]);
  const [activePreset] = useStoredState(ACTIVE_PRESET_KEY, BUILT_IN_PRESETS[0], isPreset);
  const [savedLooks] = useVisualizerLibrary();
  const { choices } = useChoices();
  const theme = useTheme();
  const enabled = useMemo(() => enabledEnvironments(choices), [choices]);
  const reason = useCallback((l: Layout) => unavailableReason(l, choices.environments, enabled), [choices.environments, enabled]);
  useEffect(() => void fontLibrary().load(), []);

  // While expanded the editor is the window's only region.
  const { setEditorExpanded } = workspace;
  const onExpanded = useCallback((on: boolean) => {
    setEditorExpanded(on);
    for (const el of document.querySelectorAll<HTMLElement>(".app > .workspace")) el.inert = on;
  }, [setEditorExpanded]);
  useEffect(() => () => onExpanded(false), [onExpanded]);

  const picker = environmentPicker({
    destination, unavailable: false, library, enabled, theme, studioPreview: false, playerStudio: true,
  });
  const options = [...picker.head, ...picker.groups.flatMap((g) => g.options.map((o) => ({ ...o, label: `${g.label} · ${o.label}` })))]
    .filter((o) => !o.disabled);

  return (
    <PlayerStudio draft={draft} onChange={store.setDraft} onOpen={store.editFrom} library={library} onCustomChange={store.setLibrary}
      track={track} state={state} store={controller} activePreset={activePreset} savedLooks={savedLooks}
      visualizerStudio={choices.visualizerStudio} environments={choices.environments} reason={reason}
      onExpanded={onExpanded} openPlayer={workspace.openPlayer} storageMessage={message} suspended={!workspace.visible || workspace.covered === true}
      destination={{ value: destination, set: store.setDestination, options, of: destinationOf, valueOf: optionValue }}
      previous={previous} restorePrevious={store.restorePrevious} />
  );
}
