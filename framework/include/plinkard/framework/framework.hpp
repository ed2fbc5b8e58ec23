#pragma once
// The shell framework: application builder, managed state, the command
// channel, windows with their webviews, tray and menus, main-thread posting,
// the task pools and the clock. Two backends implement it: gtk (the real
// program) and memory (tests).
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "plinkard/framework/clock.hpp"
#include "plinkard/framework/context.hpp"
#include "plinkard/framework/json_limit.hpp"
#include "plinkard/framework/result.hpp"
#include "plinkard/framework/log.hpp"

namespace plinkard::fw {

using Json = nlohmann::json;

// ---- geometry ------------------------------------------------------------

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalRect {
  PhysicalPosition position;
  PhysicalSize size;
  bool operator==(const PhysicalRect&) const = default;
};

using Size = std::variant<PhysicalSize, LogicalSize>;
using Position = std::variant<PhysicalPosition, LogicalPosition>;

struct Monitor {
  std::string name;
  PhysicalPosition position;
  PhysicalSize size;
  PhysicalRect work_area;
  double scale_factor = 1.0;
  bool operator==(const Monitor&) const = default;
};

// The monitor holding the window's centre, else the nearest one; none without monitors.
std::optional<Monitor> monitor_for(const std::vector<Monitor>& monitors, const PhysicalRect& window);

// JSON forms the interface reads: {"width","height"}, {"x","y"},
// {"Physical": {...}} or {"Logical": {...}}.
Json to_json(const PhysicalSize& s);
Json to_json(const LogicalSize& s);
Json to_json(const PhysicalPosition& p);
Json to_json(const LogicalPosition& p);
Json to_json(const Size& s);
Json to_json(const Position& p);
Json to_json(const Monitor& m);

// ---- events --------------------------------------------------------------

enum class WindowEventKind {
  CloseRequested,
  Destroyed,
  Focused,  // `focused` says gained or lost
  Moved,    // `position`
  Resized,  // `size`
  ScaleFactorChanged,
};

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::CloseRequested;
  bool focused = false;
  PhysicalPosition position;
  PhysicalSize size;
  double scale_factor = 1.0;

  // For CloseRequested: keep the window.
  void prevent_close() { close_prevented = true; }
  bool close_prevented = false;
};

enum class RunEventKind {
  Ready,            // the loop runs; the configured windows exist
  ExitRequested,    // `exit_code` empty when the last window went away
  Exit,             // the loop is ending
  WindowDestroyed,  // `label`
};

struct RunEvent {
  RunEventKind kind = RunEventKind::Ready;
  std::optional<int> exit_code;
  std::string label;

  void prevent_exit() { exit_prevented = true; }
  bool exit_prevented = false;
};

// ---- the command channel -------------------------------------------------

// Answers one call of the page exactly once. Copies share one answer; when the
// last copy goes away unanswered, the call fails with a generic text.
class Answer {
 public:
  using Sink = std::function<void(bool ok, const Json& value)>;

  Answer() = default;
  explicit Answer(Sink sink);

  // True when this call answered; false when the call was answered already.
  bool resolve(const Json& value) const;
  bool reject(const std::string& message) const;  // payload: the text as a JSON string
  bool reject_value(const Json& value) const;
  bool answered() const;

  static constexpr const char* kDroppedText = "The command ended without an answer.";

 private:
  struct State;
  std::shared_ptr<State> state_;
};

struct Invocation {
  std::string command;
  std::string args_json = "{}";  // the argument object as the page sent it
  std::string window_label;
  Answer answer;
};

// ---- windows ---------------------------------------------------------------

// A stamp for a window's new address, unique in the process: an answer kept
// for one stamp never stands for another window's address.
std::uint64_t new_address_stamp();

// Whether a caller posts to the page at `url` (the app's own origin given).
using PageTest = bool (*)(std::string_view url, std::string_view local_origin);

// What a caller keeps between its messages to one window: its test's answer
// and the stamp of the address it was given for.
struct PageMemo {
  std::uint64_t address = 0;  // none tested
  bool ours = false;
};

enum class PagePost {
  Dropped,  // not visible, minimised, a query failed, or not the caller's page
  Posted,
  Refused,  // the page cannot take messages now (or the event could not be sent)
  Gone,     // the window no longer exists
};

class Window;

// One window's share of a batch for shown pages: a page message (the page's
// "message" event gets `text` parsed as its data) or, with `event` set, that
// event with `text` as its payload. `result` says what became of it. A
// message of which only the newest matters (a frame) may wait for the page
// to read it when it paints, written over the one before it; every other
// message and event arrives, in its order.
struct PageDelivery {
  Window* window = nullptr;
  PageMemo* memo = nullptr;
  CheckedPieces text;
  std::string_view event;  // empty: a page message
  bool newest_only = false;
  PagePost result = PagePost::Dropped;
};

class Window {
 public:
  virtual ~Window() = default;

  virtual std::string label() const = 0;

  // Queries are safe from any thread.
  virtual Result<bool> is_visible() const = 0;
  virtual Result<bool> is_minimized() const = 0;
  virtual Result<bool> is_maximized() const = 0;
  virtual Result<bool> is_focused() const = 0;
  virtual Result<bool> is_fullscreen() const = 0;
  virtual Result<PhysicalSize> inner_size() const = 0;
  virtual Result<PhysicalSize> outer_size() const = 0;
  virtual Result<PhysicalPosition> inner_position() const = 0;
  virtual Result<PhysicalPosition> outer_position() const = 0;
  virtual Result<double> scale_factor() const = 0;
  virtual Result<std::optional<Monitor>> current_monitor() const = 0;
  virtual Result<std::string> url() const = 0;  // the webview's current address

  // Changes run on the main thread; from another thread they are posted there
  // and waited for.
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status set_focus() = 0;
  virtual Status minimize() = 0;
  virtual Status unminimize() = 0;
  virtual Status maximize() = 0;
  virtual Status unmaximize() = 0;
  virtual Status close() = 0;    // as the user's close: raises CloseRequested
  virtual Status destroy() = 0;  // no CloseRequested
  virtual Status set_size(const Size& size) = 0;
  virtual Status set_min_size(const std::optional<Size>& size) = 0;
  virtual Status set_position(const Position& position) = 0;
  // Centres the window in the work area of its monitor (else the primary one),
  // as the window system places a new window.
  virtual Status center() = 0;
  virtual Status set_fullscreen(bool on) = 0;
  virtual Status set_always_on_top(bool on) = 0;
  virtual Status set_skip_taskbar(bool on) = 0;
  virtual Status set_focusable(bool on) = 0;
  virtual Status set_resizable(bool on) = 0;
  virtual Status set_shadow(bool on) = 0;
  virtual Status set_ignore_cursor_events(bool on) = 0;
  // The window's visible outline as a polygon in physical window pixels; empty: no region.
  virtual Status set_region(const std::vector<PhysicalPosition>& polygon) = 0;
  // Removes the native frame that some systems draw around an undecorated window.
  virtual Status suppress_native_border() = 0;
  // Turns the window's animated transitions (show/hide/resize) on or off.
  virtual Status set_transitions_enabled(bool on) = 0;
  // Whether the window is kept above the others.
  virtual Result<bool> is_always_on_top() const { return error(kNotSupportedText); }
  // Starts a system move of the window with the pressed pointer button.
  virtual Status start_dragging() { return error(kNotSupportedText); }
  // Fits the page's webview to `bounds` inside the window (physical pixels).
  // Where the webview always fills its window there is nothing to do.
  virtual Status set_webview_bounds(const PhysicalRect& bounds) {
    (void)bounds;
    return {};
  }

  static constexpr const char* kNotSupportedText = "Not supported by this window system.";

  // An event to this window's page only.
  virtual Status emit(const std::string& event, const Json& payload) = 0;
  // The same with the payload's text as given (its members keep their order).
  virtual Status emit_text(const std::string& event, const CheckedJson& payload) = 0;
  // A page message: the page's "message" event gets the text, which must be
  // one JSON value within the nesting limit, parsed as its data. Fails when
  // the page cannot take it (not loaded, not the app's page).
  Status post_message(std::string json_text);

 protected:
  // post_message's text once checked.
  virtual Status post_checked_message(const CheckedJson& message) = 0;
};

using WindowPtr = std::shared_ptr<Window>;

// ---- tray and menus -------------------------------------------------------

struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
  bool operator==(const MenuItem&) const = default;
};

class Menu {
 public:
  virtual ~Menu() = default;
  virtual std::vector<MenuItem> items() const = 0;
  virtual Status append(const MenuItem& item) = 0;
  virtual Status insert(const MenuItem& item, std::size_t position) = 0;
  virtual Status remove(const std::string& id) = 0;  // no error when absent
  virtual Status set_enabled(const std::string& id, bool enabled) = 0;
};

using MenuPtr = std::shared_ptr<Menu>;

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Down, Up };

struct TrayClick {
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Up;
  PhysicalPosition position;  // screen position of the pointer
  PhysicalRect icon;          // the icon's screen rectangle, when known
};

class AppHandle;

struct TrayOptions {
  std::string id = "main";
  std::string tooltip;
  MenuPtr menu;
  bool menu_on_left_click = true;
  std::optional<std::vector<std::uint8_t>> icon_png;
  std::function<void(AppHandle&, const std::string& item_id)> on_menu;
  std::function<void(AppHandle&, const TrayClick&)> on_click;
};

class Tray {
 public:
  virtual ~Tray() = default;
  virtual Status set_tooltip(const std::string& text) = 0;
  virtual Status set_menu(MenuPtr menu) = 0;
  virtual Status set_visible(bool visible) = 0;
};

using TrayPtr = std::shared_ptr<Tray>;

enum class MessageKind { Info, Warning, Error };
// OK: a single OK button. YesNo: Yes and No, with No the default.
enum class MessageButtons { Ok, YesNo };

// ---- managed state ----------------------------------------------------------

// Values registered before the build, one per type, shared for the life of the process.
class StateRegistry {
 public:
  template <class T>
  bool add(std::shared_ptr<T> value) {
    auto [it, inserted] = values_.emplace(std::type_index(typeid(T)), std::move(value));
    if (inserted) order_.push_back(std::type_index(typeid(T)));
    return inserted;
  }

  template <class T>
  T& get() const {
    auto it = values_.find(std::type_index(typeid(T)));
    if (it == values_.end()) {
      // A missing registration is a programming error: every handler relies on it.
      log::error("framework", std::string("state not managed: ") + typeid(T).name());
      std::abort();
    }
    return *static_cast<T*>(it->second.get());
  }

  template <class T>
  std::shared_ptr<T> shared() const {
    get<T>();
    return std::static_pointer_cast<T>(values_.at(std::type_index(typeid(T))));
  }

  template <class T>
  bool has() const {
    return values_.count(std::type_index(typeid(T))) > 0;
  }

  const std::vector<std::type_index>& order() const { return order_; }

 private:
  std::map<std::type_index, std::shared_ptr<void>> values_;
  std::vector<std::type_index> order_;
};

// ---- the application --------------------------------------------------------

using CommandHandler = std::function<bool(AppHandle&, Invocation&)>;
using SetupHook = std::function<Status(AppHandle&)>;
using WindowEventHandler = std::function<void(Window&, WindowEvent&)>;
using RunEventHandler = std::function<void(AppHandle&, RunEvent&)>;
using SecondInstanceHandler =
    std::function<void(AppHandle&, const std::vector<std::string>& args, const std::string& cwd)>;

// Everything the builder gathered, handed to the backend.
struct AppConfig {
  Context context;
  StateRegistry state;
  CommandHandler on_command;
  SetupHook on_setup;
  WindowEventHandler on_window_event;
  SecondInstanceHandler on_second_instance;
};

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  template <class T>
  T& state() const {
    return config().state.get<T>();
  }
  template <class T>
  std::shared_ptr<T> shared_state() const {
    return config().state.shared<T>();
  }

  virtual const AppConfig& config() const = 0;
  const Context& context() const { return config().context; }

  virtual WindowPtr get_window(const std::string& label) const = 0;
  virtual std::vector<WindowPtr> windows() const = 0;
  // From any thread; a worker's call runs on the main thread and is waited for.
  virtual Result<WindowPtr> create_window(const WindowOptions& options) = 0;

  virtual Result<MenuPtr> create_menu(const std::vector<MenuItem>& items) = 0;
  virtual Result<TrayPtr> create_tray(TrayOptions options) = 0;

  virtual Result<std::vector<Monitor>> available_monitors() const = 0;
  virtual Result<std::optional<Monitor>> primary_monitor() const = 0;

  // A message box that does not block the caller.
  virtual Status message_box(const std::string& title, const std::string& text, MessageKind kind) = 0;
  // A message box without an owner window that blocks the caller until the user
  // closes it: true for OK or Yes, false for No or a dismissal. For the blocking
  // pool only; the main thread keeps running the loop meanwhile.
  virtual Result<bool> message_box_wait(const std::string& title, const std::string& text, MessageKind kind,
                                        MessageButtons buttons) {
    (void)title, (void)text, (void)kind, (void)buttons;
    return error(Window::kNotSupportedText);
  }
  // A message box without an owner window that does not block the caller and
  // still carries the answer: `answered` runs once, on the main thread, with
  // true for OK or Yes and false for No or a dismissal.
  virtual Status message_box_answered(
      const std::string& title, const std::string& text, MessageKind kind, MessageButtons buttons,
      std::function<void(bool)> answered) {  // NOLINT(performance-unnecessary-value-param): overriders keep it
    (void)title, (void)text, (void)kind, (void)buttons, (void)answered;
    return error(Window::kNotSupportedText);
  }

  // Main-thread work. Posting fails once the loop has ended.
  virtual bool is_main_thread() const = 0;
  virtual Status post_to_main(std::function<void()> task) = 0;

  // For texts many times a second, such as one frame for every window that
  // shows it: each window is looked at once, and what goes to its page goes
  // when it is visible, not minimised, and `test` passes its address (asked
  // again only when the address changed since its memo). Everything that
  // goes travels in one post to the main thread, in the order given.
  virtual void post_to_shown_pages(std::span<PageDelivery> batch, PageTest test) = 0;

  // The task runtime (short tasks) and the blocking pool (work that waits).
  virtual void spawn(std::function<void()> task) = 0;
  virtual void spawn_blocking(std::function<void()> task) = 0;

  virtual Clock& clock() = 0;

  // Ends the event loop with `code` (raises ExitRequested with the code, then Exit).
  virtual void request_exit(int code) = 0;

  // Where the shell keeps its files.
  virtual std::filesystem::path app_data_dir() const = 0;
  // The app's own origin, e.g. "plinkard://localhost"; pages live below it.
  virtual std::string local_origin() const = 0;

  // Runs `f` on the main thread and returns its result: inline when already
  // there, else posted and waited for up to `timeout` of real time.
  template <class F>
  auto run_on_main(F f, std::chrono::milliseconds timeout = std::chrono::seconds(10))
      -> Result<std::invoke_result_t<F>>;

  // Runs `f` on the blocking pool; exceptions become the future's exception.
  template <class F>
  auto blocking(F f) -> std::future<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(f));
    auto future = task->get_future();
    spawn_blocking([task] { (*task)(); });
    return future;
  }
};

template <class F>
auto AppHandle::run_on_main(F f, std::chrono::milliseconds timeout) -> Result<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  using Out = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
  auto call = [&f]() -> Out {
    if constexpr (std::is_void_v<R>) {
      f();
      return {};
    } else {
      return f();
    }
  };
  if (is_main_thread()) {
    if constexpr (std::is_void_v<R>) {
      call();
      return Result<R>(std::monostate{});
    } else {
      return Result<R>(call());
    }
  }
  auto promise = std::make_shared<std::promise<Out>>();
  auto future = promise->get_future();
  auto shared_f = std::make_shared<F>(std::move(f));
  Status posted = post_to_main([promise, shared_f] {
    try {
      if constexpr (std::is_void_v<R>) {
        (*shared_f)();
        promise->set_value({});
      } else {
        promise->set_value((*shared_f)());
      }
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  if (!posted) return Result<R>(error(posted.error()));
  if (future.wait_for(timeout) != std::future_status::ready)
    return Result<R>(error("The window system did not answer in time."));
  try {
    if constexpr (std::is_void_v<R>) {
      future.get();
      return Result<R>(std::monostate{});
    } else {
      return Result<R>(future.get());
    }
  } catch (const std::exception& e) {
    return Result<R>(error(e.what()));
  }
}

}  // namespace plinkard::fw

namespace plinkard::fw {

// What a backend provides.
class Platform {
 public:
  virtual ~Platform() = default;

  // Single instance: true when this process is the first; false when a running
  // copy took `args` and `cwd` and this process should end.
  virtual Result<bool> claim_single_instance(const std::string& identifier, const std::vector<std::string>& args,
                                             const std::string& cwd) = 0;

  // Creates the application and its configured windows (hidden as configured).
  virtual Result<std::shared_ptr<AppHandle>> build(AppConfig config) = 0;

  // Runs the event loop on the calling thread until the application exits;
  // returns the exit code of the exit request.
  virtual int run(AppHandle& app, RunEventHandler on_run_event) = 0;
};

class App {
 public:
  App(Platform& platform, std::shared_ptr<AppHandle> handle) : platform_(platform), handle_(std::move(handle)) {}
  AppHandle& handle() { return *handle_; }
  std::shared_ptr<AppHandle> shared_handle() { return handle_; }
  int run(RunEventHandler on_run_event) { return platform_.run(*handle_, std::move(on_run_event)); }

 private:
  Platform& platform_;
  std::shared_ptr<AppHandle> handle_;
};

class Builder {
 public:
  explicit Builder(Platform& platform) : platform_(platform) {}

  Builder& single_instance(SecondInstanceHandler handler) {
    config_.on_second_instance = std::move(handler);
    return *this;
  }
  // One value per type; registering a type twice is a programming error.
  template <class T>
  Builder& manage(std::shared_ptr<T> value) {
    if (!config_.state.add<T>(std::move(value))) {
      log::error("framework", std::string("state managed twice: ") + typeid(T).name());
      std::abort();
    }
    return *this;
  }
  Builder& invoke_handler(CommandHandler handler) {
    config_.on_command = std::move(handler);
    return *this;
  }
  Builder& setup(SetupHook hook) {
    config_.on_setup = std::move(hook);
    return *this;
  }
  Builder& on_window_event(WindowEventHandler handler) {
    config_.on_window_event = std::move(handler);
    return *this;
  }
  const StateRegistry& state() const { return config_.state; }

  // The single-instance check runs first: `Result` holds null when another
  // copy took over and this process should end.
  Result<std::unique_ptr<App>> build(Context context, const std::vector<std::string>& args, const std::string& cwd);

 private:
  Platform& platform_;
  AppConfig config_;
};

// The shared half of the command channel: built-in commands are checked
// against the access table, the program's own go to its command handler.
// Every backend routes page calls through this.
void route_invocation(AppHandle& app, Invocation inv, const std::function<bool(AppHandle&, Invocation&)>& builtin);

// The shared half of an exit request: the handler hears "ExitRequested" and,
// unless it prevents the exit, "Exit". True when the loop is to end.
bool run_exit_events(AppHandle& app, const RunEventHandler& handler, std::optional<int> code);

// Texts of the command channel's own refusals.
std::string not_found_text(const std::string& command);
std::string not_allowed_text(const std::string& command);

}  // namespace plinkard::fw
