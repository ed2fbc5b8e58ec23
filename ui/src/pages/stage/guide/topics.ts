// The room guide's topics per skin, in tab order: a tab name, a figure, the
// numbered steps and the keys that work while the control has focus.
import type { ThemeId } from "../../../common/theme/themes";

export const FIGURES = [
  "layout", "palette", "choir", "boat", "towers", "strip", "patch", "scan", "plate", "camera", "frames", "reels", "marks",
  "memory", "speaker", "water", "fish", "sun", "disc", "vinyl", "arm", "lens", "profile", "mixtape", "pixels", "paint",
  "windows", "garden", "shelf", "planet", "orbit", "stars",
] as const;
export type Figure = (typeof FIGURES)[number];

export interface Topic {
  skin: ThemeId;
  name: string;
  figure: Figure;
  steps: readonly string[];
  /** [key, action]; every table ends with the timeline row. */
  keys: readonly (readonly [string, string])[];
}

export const SEEK_ROW = ["← →", "Seek one second on the playback timeline"] as const;

const t = (skin: ThemeId, name: string, figure: Figure, steps: string[], keys: [string, string][]): Topic =>
  Object.freeze({ skin, name, figure, steps: Object.freeze(steps), keys: Object.freeze([...keys, SEEK_ROW]) });

export const TOPICS: readonly Topic[] = Object.freeze([
  t("modern", "Layout", "layout", [
    "Choose a visualizer in Now Playing.",
    "Use the button beside the album name to give the visualizer more space. Press again to bring the cover forward.",
  ], [["Enter", "Toggle Prioritize visualizer"]]),
  t("modern", "Color", "palette", [
    "Choose Album colors to follow the cover.",
    "Choose Neutral ink to keep the meter colors steady as tracks change.",
  ], [["Tab", "Move between the color choices"]]),
  t("ascii", "Choir", "choir", [
    "Choose Cat choir and pet a singer. Each one listens to a different part of the music.",
    "Adjust Sensitivity to change how strongly they respond. Playback volume stays the same.",
  ], [["Arrows", "Move across the choir"], ["Enter", "Pet the selected singer"]]),
  t("ascii", "Worlds", "boat", [
    "Use the scene selector to visit Coast, Glasshouse or Clock tower. The visualizer stays put.",
    "Try the boat, watering can or bell. Some residents answer differently after a visit from a neighbor.",
  ], [["Tab", "Find a resident"], ["Enter", "Visit the focused resident"]]),
  t("cyberpunk", "Skyline", "towers", [
    "Drag Skyline to turn the city. Pick a tower to tune the fourth row of Telegraph.",
    "Choose Follow to find the strongest band in the next district. Select To probe to send it to Crosscurrent.",
  ], [["← →", "Tune a tower"], ["↑ ↓", "Rotate the city"], ["Page Up / Down", "Follow a district peak"]]),
  t("cyberpunk", "Tape", "strip", [
    "Drag across Telegraph to hold one column and recall its skyline.",
    "Adjust Gate to change which bands punch holes. Select Press plate to copy that moment to the optical bench.",
  ], [["Arrows", "Move along the tape"], ["End", "Reach the newest column"]]),
  t("cyberpunk", "Patch", "patch", [
    "In Crosscurrent, use Probe and drag its head around the ring to isolate a strand.",
    "Open Patch. Drag a band or Probe to Fold, Twist or Lens. You can also select each end in turn.",
    "The connection changes only the image.",
  ], [["Arrows", "Turn the field or move the focused probe"], ["Enter", "Select a source or destination"]]),
  t("cyberpunk", "Scan", "scan", [
    "Open Scan and hold a trace, or slide back to a previous frame.",
    "Drag the split to compare the trace with the live signal. Turn Relief to inspect the history in depth.",
  ], [["Arrows", "Adjust the focused slider"]]),
  t("cyberpunk", "Plate", "plate", [
    "Capture a visual plate and slide it into the field.",
    "Turn the index to shift the captured bands. Use Eject to remove the plate.",
  ], [["Arrows", "Turn the plate index"], ["Home", "Center the index"]]),
  t("anime", "Camera", "camera", [
    "Drag the album print to frame the shot. Click to reverse direction.",
    "Try Depth for a different crop. Study holds a pose while the music continues.",
  ], [["Arrows", "Steer the camera"], ["Home", "Center the view"], ["Enter", "Reverse direction"]]),
  t("anime", "Cuts", "frames", [
    "Cinematic Edit cuts between the whole sleeve and details as the music builds.",
    "Impact Frame switches to monochrome on accents. Each effect has its own switch.",
    "In Study, compare five poses with Onion skin. Choose Live to return.",
  ], [["Arrows", "Step through the Study exposures"]]),
  t("retro", "Winding", "reels", [
    "In Cassette deck, drag either reel in a circle to preview a time. One clockwise turn adds a minute.",
    "Release to seek. Use Reels to lock both hubs against accidental winding.",
  ], [["Escape", "Cancel a turn before release"]]),
  t("retro", "Markers", "marks", [
    "Count switches between elapsed and remaining time. Zero sets the point for Return 0.",
    "Choose Mark at up to three moments. Select a saved time to return to it.",
  ], [["Enter", "Activate the focused mark or counter button"]]),
  t("retro", "Hi-fi", "speaker", [
    "Choose Hi-fi stack. Drag the receiver knob up or right to raise playback volume.",
    "Fit the grilles, change cone travel or hold a meter peak. These controls change the display only.",
  ], [["Arrows", "Adjust the focused volume knob"], ["Home / End", "Set minimum or maximum volume"]]),
  t("aero", "Water", "water", [
    "Pull the waterline to make a wave. Drag below it to stir the water.",
    "Move a fish through the lagoon, or tap it to release a floating seed.",
  ], [["Enter", "Cycle through the fish"], ["Arrows", "Move the selected fish"], ["Space", "Release a seed"]]),
  t("aero", "Feeding", "fish", [
    "Open Fish to add, identify or remove residents.",
    "Turn on Feed and tap open water. Watch which fish reaches the food first. Turn Feed off to stir again.",
  ], [["F", "Feed the school"], ["Escape", "Close the fish list"]]),
  t("aero", "Weather", "sun", [
    "Drag the sun to hold the light between day and night.",
    "Pull the cloud across the sky, then make it rain.",
  ], [["N", "Switch day and night"], ["R", "Make it rain"], ["Escape", "Cancel a sunlight drag"]]),
  t("y2k", "Disc", "disc", [
    "Turn the outer disc to preview a time. One clockwise turn adds a minute.",
    "Release to seek. Press the center hub to pause or play.",
  ], [["Escape", "Cancel a turn before release"], ["Enter", "Press the focused hub"]]),
  t("y2k", "Cue memory", "memory", [
    "Open Cue memory. Choose Store, then a slot to remember this point in the track.",
    "Choose the stored time to return. To remove a cue, choose Clear and then its slot.",
  ], [["Enter", "Activate a memory slot"], ["Escape", "Close Cue memory"]]),
  t("y2k", "Lens", "lens", [
    "Switch the LCD between Ice and Amber on the main or mini player. Both displays follow the choice.",
    "Invert LCD changes the meter. The fullscreen lens has its own setting.",
  ], [["Enter", "Switch the focused lens"]]),
  t("myspace", "Profile", "profile", [
    "Open Edit profile to add a local portrait and wallpaper, arrange sections or fill in the music survey.",
    "Choose a sticker to swap it. Use Mood to change the caption beneath your name.",
  ], [["Tab", "Move between profile controls"], ["Enter", "Activate a sticker or button"]]),
  t("myspace", "Mixtape", "mixtape", [
    "Build a two-sided mixtape from the songs you play. Give it a title and arrange the tracks.",
    "Set a favorite from playback or enter one by hand and choose a picture.",
  ], [["Tab", "Find the controls beside a song"]]),
  t("myspace", "Signature", "pixels", [
    "Open Pixel signature. Choose a color and paint across the grid.",
    "Mix bass, mid and treble colors to make the pattern respond to different parts of the music.",
  ], [["Arrows", "Move one pixel"], ["Enter", "Paint the focused pixel"], ["Escape", "Close Pixel signature"]]),
  t("xp", "Desktop", "windows", [
    "Launch a tool from the desktop. Drag its title bar to move it or pull the corner to resize it.",
    "Double-click the title bar to maximize. Use the taskbar to restore a minimized window.",
  ], [["Arrows", "Move the focused window by its title bar"], ["Shift + arrows", "Resize from the title bar"], ["Escape", "Cancel a window drag"]]),
  t("xp", "Music tools", "garden", [
    "Open Wave Garden or Pulse Lab. Change the display or hold a reading.",
    "Tap Tempo measures your taps. Save track notes in Songbook or try Pinwheel.",
  ], [["Space", "Tap the beat on the focused tempo pad"]]),
  t("xp", "Wallpaper", "paint", [
    "Open Wallpaper to select a local picture or tile.",
    "In Icon Paint, try the mirrored pencil, bucket and color picker. Undo a stroke or tile your drawing across the desktop.",
  ], [["Tab", "Move between painting tools"]]),
  t("risograph", "Tonearm", "arm", [
    "Lift the arm to pause. Return to the dashed mint groove to resume or drop the arm farther across the record to seek.",
    "Hold Shift and drag horizontally for fine control.",
  ], [["Arrows", "Preview a five-second step"], ["Shift + arrows", "Preview a one-second step"], ["Enter", "Lift or lower the arm"], ["Escape", "Cancel a cue"]]),
  t("risograph", "Record", "vinyl", [
    "Raise the stylus light to see the current groove.",
    "Turn the record by hand for a visual spin. Move the tonearm when you want to change the playback position.",
  ], [["P", "Park the focused tonearm"], ["Arrows", "Turn the focused record"], ["Home", "Reset the hand rotation"]]),
  t("risograph", "Listening room", "shelf", [
    "Slide the blinds, light the pendant or press the print to keep its current pattern.",
    "Open Sleeves to browse this session or save a record to your shelf.",
  ], [["Arrows", "Adjust the focused blinds"]]),
  t("orbital", "Planets", "planet", [
    "Drag a planet to move it. Hold Shift while dragging, or choose Rotate, to roll its surface.",
    "Drag a ring tip to tilt the ring.",
  ], [["Enter", "Cycle through objects"], ["Arrows", "Move the selected object"], ["W A S D", "Rotate a planet"], ["[ ]", "Tilt the rings"]]),
  t("orbital", "Compose", "stars", [
    "Choose Compose and tap open sky to place a linked star.",
    "Select a star to change links or form a planet. On a planet, try adding a moon or a ring.",
  ], [["Insert", "Add a star in Compose"], ["Space", "Change a link or add a moon"]]),
  t("orbital", "Save sky", "orbit", [
    "In Compose, adjust the particles with Ring dust. Choose Save sky to keep your arrangement.",
    "Choose Done to leave Compose. Flick open sky to launch a comet. Reset Galaxy clears your saved sky.",
  ], [["Delete", "Clear the saved sky and restore the original map"]]),
]);

export const topicsOf = (skin: string): Topic[] => TOPICS.filter((topic) => topic.skin === skin);
