// The "Listening" page of the main window.
import { useController } from "../../common/controller";
import { useWorkspace } from "../workspace/context";
import { VolumeControl } from "./VolumeControl";

export function ListeningPage() {
  const state = useController();
  const { navigate } = useWorkspace();
  return <VolumeControl state={state} onOpenHotkeys={() => navigate("hotkeys")} />;
}
