// Message boxes: shown and forgotten, waited for, or answered through a callback.
#include "app.hpp"

#include <future>

namespace plinkard::fw::gtk::detail {

// Posts each dialog to the main thread and shows it without a nested loop, so the posted task
// returns at once. The plain form has only an OK button and reports no answer. The answered form
// passes a yes or no to a callback, and the waiting form is built on it, turning that callback
// into a promise the calling worker blocks on. The returned status covers the posting, not what
// the user chose.
Status GtkApp::message_box(const std::string& title, const std::string& text, MessageKind kind) {
  return post_to_main([title, text, kind] {
    GtkMessageType type = kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                          : kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                                                         : GTK_MESSAGE_INFO;
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, type, GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
  });
}

// Blocks the calling thread until the dialog's response, handled on the main thread, sets the
// promise.
Result<bool> GtkApp::message_box_wait(const std::string& title, const std::string& text, MessageKind kind,
                                      MessageButtons buttons) {
  // The loop must keep running while the user reads it.
  if (is_main_thread()) return error("A waiting message box cannot be opened on the main thread.");
  auto answer = std::make_shared<std::promise<bool>>();
  auto future = answer->get_future();
  Status posted = message_box_answered(title, text, kind, buttons, [answer](bool yes) {
    try {
      answer->set_value(yes);
    } catch (const std::future_error&) {
    }
  });
  if (!posted) return error(posted.error());
  try {
    return future.get();
  } catch (const std::future_error&) {
    return error("The message box closed with the program.");
  }
}

// The callback runs on the main thread and gets true only for OK or Yes. Closing the window counts
// as false, even on a box that has just an OK button.
Status GtkApp::message_box_answered(const std::string& title, const std::string& text, MessageKind kind,
                                    MessageButtons buttons, std::function<void(bool)> answered) {
  // Shared, so that every copy of the posted task refers to one callback, which can be used up
  // once.
  auto answer = std::make_shared<std::function<void(bool)>>(std::move(answered));
  return post_to_main([title, text, kind, buttons, answer] {
    GtkMessageType type = kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                          : kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                                                         : GTK_MESSAGE_INFO;
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), type,
                                               buttons == MessageButtons::YesNo ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK,
                                               "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    // Enter then picks No, so a stray key press does not confirm.
    if (buttons == MessageButtons::YesNo) gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_NO);
    using Answer = std::shared_ptr<std::function<void(bool)>>;
    // Owned by the signal connection: its destroy notifier deletes this when the dialog goes away.
    auto* held = new Answer(answer);
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer p) {
          Answer& a = *static_cast<Answer*>(p);
          // Taken out before it is called, so a second response finds it empty and does nothing.
          if (*a) std::exchange(*a, nullptr)(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
          gtk_widget_destroy(GTK_WIDGET(d));
        }),
        held, +[](gpointer p, GClosure*) { delete static_cast<Answer*>(p); }, GConnectFlags(0));
    gtk_widget_show(dialog);
  });
}

}  // namespace plinkard::fw::gtk::detail
