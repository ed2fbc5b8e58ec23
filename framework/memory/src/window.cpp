// Focus moves between the fake windows as on a window system.
#include "window.hpp"

namespace plinkard::fw::memory {

Status MemoryWindow::set_focus() {
  Status s = change("set_focus", nullptr, [](WindowState& st) {
    st.focused = true;
    st.visible = true;
  });
  if (!s) return s;
  // Focus moves: the others lose it, and the handler hears of both, later.
  std::string me = label();
  auto& app = app_;
  (void)app.post_to_main([&app, me] {
    for (auto& w : app.windows()) {
      auto mw = std::static_pointer_cast<MemoryWindow>(w);
      bool was = mw->snapshot().focused;
      if (mw->label() != me && was) {
        mw->edit([](WindowState& st) { st.focused = false; });
        WindowEvent lost{WindowEventKind::Focused};
        lost.focused = false;
        app.window_event(mw->label(), lost);
      }
    }
    WindowEvent gained{WindowEventKind::Focused};
    gained.focused = true;
    app.window_event(me, gained);
  });
  return {};
}

}  // namespace plinkard::fw::memory
