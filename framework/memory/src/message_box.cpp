// Fake message boxes: open until the test answers them.
#include "app.hpp"

namespace plinkard::fw::memory {

// Adds nothing to the open boxes, so there is nothing to answer. The call is logged before the
// failure check and shows up even when it fails.
Status MemoryApp::message_box(const std::string& title, const std::string& text, MessageKind) {
  platform_.log("app", "message_box", Json{{"title", title}, {"text", text}});
  if (auto f = platform_.failure("app", "message_box")) return error(*f);
  return {};
}

Result<bool> MemoryApp::message_box_wait(const std::string& title, const std::string& text, MessageKind,
                                         MessageButtons buttons) {
  platform_.log(
      "app", "message_box_wait",
      Json{{"title", title}, {"text", text}, {"buttons", buttons == MessageButtons::YesNo ? "yes-no" : "ok"}});
  if (auto f = platform_.failure("app", "message_box_wait")) return error(*f);
  // The box stays open until the test answers it (real time: the user's pace).
  std::unique_lock<std::mutex> g(boxes_mutex_);
  ++open_boxes_;
  boxes_cv_.wait(g, [&] { return !answers_.empty() || boxes_closing_; });
  --open_boxes_;
  // No answer here means the application is closing, which counts as a refusal even for an OK box.
  // An answer already queued is still used.
  if (answers_.empty()) return false;
  bool yes = answers_.front();
  answers_.pop_front();
  // An OK box has only one outcome, so answering it with false still returns true.
  return buttons == MessageButtons::YesNo ? yes : true;
}

Status MemoryApp::message_box_answered(const std::string& title, const std::string& text, MessageKind,
                                       MessageButtons buttons, std::function<void(bool)> answered) {
  platform_.log(
      "app", "message_box_answered",
      Json{{"title", title}, {"text", text}, {"buttons", buttons == MessageButtons::YesNo ? "yes-no" : "ok"}});
  if (auto f = platform_.failure("app", "message_box_answered")) return error(*f);
  std::lock_guard<std::mutex> g(boxes_mutex_);
  const bool ok_only = buttons != MessageButtons::YesNo;
  // Only stores the callback; answer_box later posts it to the main thread. The wrapper applies
  // the OK rule: with ok_only true and yes false, the callback receives true.
  answered_boxes_.push_back([answered = std::move(answered), ok_only](bool yes) { answered(ok_only || yes); });
  return {};
}

}  // namespace plinkard::fw::memory
