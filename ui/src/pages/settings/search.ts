// The settings search: an index of every control of every section, and its matching.

export const MAX_QUERY = 128;

export const EXTRA_KEYWORDS: Record<string, string> = {
  "Replay tutorial": "tutorial replay resume start walkthrough onboarding guide tour help first launch getting started",
  "Resume tutorial": "tutorial replay resume start walkthrough onboarding guide tour help first launch getting started",
  "Spectrum band": "compare spectrum frequency analysis reference bass treble",
  "Inspect history": "freeze recent signal peaks timeline",
  "Peak threshold": "peak relay monitoring limit",
  "Start Plinkard with Windows": "startup launch login sign in",
  "Remember last monitor": "display screen location",
  "Save memory with the mini player": "ram usage reduce release offload unload main window performance tray miniplayer",
  "Show kaomoji": "sidebar expression face emoji",
  "Choose image": "mibbin photo icon personalize mascot upload avatar",
  "Maximum frame rate": "fps limit cap",
  "Performance profile": "quality gpu rendering",
  "Render resolution": "pixels gpu rendering",
  "Player lighting style": "water ripples drops",
  "Enable interface animations": "reduced motion",
  "Fullscreen entrance": "open enter animation transition",
  "Fullscreen exit": "close leave animation transition",
};

const PLURALS: [RegExp, string][] = [
  ["animations", "animation"], ["transitions", "transition"], ["notifications", "notification"],
  ["controls", "control"], ["colors", "color"], ["lights", "light"],
].map(([from, to]) => [new RegExp(`\\b${from}\\b`, "g"), to]);

export function normalise(text: string): string {
  let t = text.toLowerCase().replace(/[-_]/g, " ").trim().replace(/\s+/g, " ");
  t = t.replace(/\bfull screen\b/g, "fullscreen").replace(/\bstart up\b/g, "startup");
  for (const [from, to] of PLURALS) t = t.replace(from, to);
  return t;
}

export interface SearchEntry {
  section: string;
  sectionLabel: string;
  title: string;
  context: string;
  options: string[];
  keywords: string;
  element: HTMLElement;
  /** Where the hit lives for the focus step (the control's label or the control). */
  disabled: boolean;
}

export interface SearchHit { entry: SearchEntry; score: number; detail: string }

const CONTROLS = "input, select, button, a[href], summary";
const OPTIONAL_GROUPS = ["Optional features", "Optional themes", "Available themes"];

const textOf = (el: Element | null | undefined) => (el?.textContent ?? "").replace(/\s+/g, " ").trim();

function labelOf(el: HTMLElement): HTMLLabelElement | null {
  const labels = (el as HTMLInputElement).labels;
  if (labels && labels.length > 0) return labels[0];
  return el.closest("label");
}

function labelFirstText(label: HTMLLabelElement | null): string {
  if (!label) return "";
  const first = label.querySelector(".settings-label");
  return textOf(first ?? label);
}

function hidden(el: HTMLElement): boolean {
  return el instanceof HTMLInputElement && el.type === "hidden";
}

/** Every searchable control of the sections (the elements carrying data-section). */
export function buildIndex(root: ParentNode): SearchEntry[] {
  const entries: SearchEntry[] = [];
  for (const section of root.querySelectorAll<HTMLElement>("[data-section]")) {
    const id = section.dataset.section ?? "";
    const sectionLabel = section.dataset.sectionLabel ?? "";
    for (const el of section.querySelectorAll<HTMLElement>(CONTROLS)) {
      if (hidden(el) || el.closest("[data-search-skip]")) continue;
      const label = labelOf(el);
      const title = el.getAttribute("aria-label") || labelFirstText(label) || textOf(el);
      if (!title) continue;
      const groupEl = el.closest<HTMLElement>("[data-group-label]");
      const group = groupEl?.dataset.groupLabel ?? "";
      const isColour = el instanceof HTMLInputElement && el.type === "color";
      const optional = el instanceof HTMLInputElement && el.getAttribute("role") === "switch"
        && OPTIONAL_GROUPS.includes(group);
      const on = optional && (el as HTMLInputElement).checked;
      const context = isColour ? "Intro colors" : optional ? `${group} · ${on ? "On" : "Off"}` : group;
      const options = el instanceof HTMLSelectElement ? [...el.options].map((o) => textOf(o)) : [];
      const keywords = [
        textOf(label),
        optional ? `${group} enable disable restore turn ${on ? "on enabled" : "off disabled"}` : group,
        options.join(" "),
        EXTRA_KEYWORDS[title] ?? "",
      ].join(" ");
      entries.push({
        section: id, sectionLabel, title, context, options, keywords, element: el,
        disabled: (el as HTMLInputElement).disabled === true,
      });
    }
  }
  return entries;
}

export function search(entries: readonly SearchEntry[], query: string): SearchHit[] {
  const q = normalise(query);
  if (!q) return [];
  const words = q.split(" ");
  const hits: (SearchHit & { order: number })[] = [];
  entries.forEach((entry, order) => {
    const title = normalise(entry.title);
    const haystack = `${title} ${normalise(entry.sectionLabel)} ${normalise(entry.keywords)}`;
    if (!words.every((w) => haystack.includes(w))) return;
    const score = title === q ? 0 : title.startsWith(q) ? 1 : title.includes(q) ? 2 : 3;
    const missing = words.filter((w) => !title.includes(w));
    const option = entry.context ? "" : entry.options.find((o) => missing.some((w) => normalise(o).includes(w))) ?? "";
    const detail = entry.context || option;
    hits.push({ entry, score, detail, order });
  });
  hits.sort((a, b) => a.score - b.score || a.order - b.order);
  return hits.map(({ entry, score, detail }) => ({ entry, score, detail }));
}
