// The theme's "How to use" guide, loaded when its disclosure first opens. A
// short stand-in until the rooms' own guide book lands.
export function RoomGuide({ name }: { skin: string; name: string }) {
  return (
    <div className="ap-guide">
      <p>Each room of {name} answers to the pointer and the keyboard: drag the parts that move, and use the arrow keys on the one that has focus.</p>
      <p className="ap-hint">The full illustrated guide for {name} is on its way.</p>
    </div>
  );
}
