// Test aid of every layer: what a user does to a form control, as the browser
// reports it.

/** Sets the value through the element's own setter (so React sees a change) and fires "input". */
export function setInputValue(input: HTMLInputElement, value: string | number): void {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, String(value));
  input.dispatchEvent(new Event("input", { bubbles: true }));
}

/** A key pressed or released on the element; `repeat` marks an auto-repeated press. */
export function keyOn(el: Element, type: "keydown" | "keyup", key: string, repeat = false): boolean {
  return el.dispatchEvent(new KeyboardEvent(type, { key, repeat, bubbles: true, cancelable: true }));
}
