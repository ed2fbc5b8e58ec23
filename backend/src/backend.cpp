/*
 * Starts, reuses, replaces and stops the child audio service, and keeps the current session in
 * Backend. start_backend returns a connected session as it is; otherwise it stops the old one,
 * launches a new child and stores it. launch_session ties the child's stderr, stdin and stdout to
 * three detached threads counted in backend.threads, and requests travel over the session's
 * CommandPipe. ensure_backend and restart_backend hold the lifecycle lock for their whole run,
 * while the lock on current is released before any old service is stopped, since that can take
 * seconds.
 */
#include "plinkard/backend/backend.hpp"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "plinkard/backend/delivery.hpp"
#include "plinkard/backend/reader.hpp"
#include "plinkard/backend/request.hpp"
#include "plinkard/backend/texts.hpp"
#include "plinkard/os/os.hpp"
#include "plinkard/framework/log.hpp"

namespace plinkard::backend {

using namespace std::chrono_literals;

// The flag is set by an exact match of "--startup" at any position in the arguments.
std::shared_ptr<Backend> new_backend(const std::vector<std::string>& args) {
  auto b = std::make_shared<Backend>();
  b->startup_launch.store(std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--startup"; }));
  return b;
}

// ---- threads -----------------------------------------------------------------------

void ThreadCount::enter() {
  std::lock_guard<std::mutex> g(mutex_);
  ++running_;
}

void ThreadCount::leave() {
  {
    // The count drops inside this inner scope so that the mutex is free before the notify; a woken
    // waiter can then take it at once.
    std::lock_guard<std::mutex> g(mutex_);
    --running_;
  }
  cv_.notify_all();
}

// Returns true at once when nothing runs, and false when the timeout passes with threads still
// counted.
bool ThreadCount::wait_zero(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> l(mutex_);
  return cv_.wait_for(l, timeout, [&] { return running_ == 0; });
}

int ThreadCount::running() const {
  std::lock_guard<std::mutex> g(mutex_);
  return running_;
}

bool wait_for_pipe_threads(Backend& backend, std::chrono::milliseconds timeout) {
  return backend.threads->wait_zero(timeout);
}

namespace {

// Starts a pipe thread; the bool says whether the system gave us one.
template <class F>
bool start_thread(const std::shared_ptr<ThreadCount>& count, const char* name, F body) {
  // Counting happens before the thread exists, so wait_zero cannot see zero between the creation
  // of a thread and its first step. The catch branch takes the count back.
  count->enter();
  try {
    // The thread is detached, so it holds its own share of the counter and can still call leave()
    // after the Backend has gone.
    std::thread t([count, name, body = std::move(body)]() mutable {
      // Linux accepts at most 15 characters here; "backend-stdin" has 13.
      if (name) pthread_setname_np(pthread_self(), name);
      body();
      count->leave();
    });
    t.detach();
    return true;
  } catch (const std::system_error&) {
    count->leave();
    return false;
  }
}

// Used for the two reader threads, without which a session cannot work, so failure ends the
// process. A missing writer thread is handled more mildly, as a pipe failure.
template <class F>
void start_thread_or_die(const std::shared_ptr<ThreadCount>& count, F body) {
  if (!start_thread(count, nullptr, std::move(body))) {
    fw::log::error("backend", "failed to spawn thread");
    std::abort();
  }
}

// With the signal ignored, writing to a service that has died gives an error to the writer instead
// of killing the whole process. The setting is process-wide, hence the once flag.
void ignore_sigpipe() {
  static std::once_flag once;
  std::call_once(once, [] { signal(SIGPIPE, SIG_IGN); });
}

}  // namespace

// ---- the session -----------------------------------------------------------------------

std::vector<std::string> service_environment(std::vector<std::string> env, const std::string& token) {
  // A thread count already set in the environment is kept, while the token and the bytecode switch
  // are always overwritten.
  if (!os::has_env(env, "OPENBLAS_NUM_THREADS")) os::set_env(env, "OPENBLAS_NUM_THREADS", "1");
  os::set_env(env, "QUORVANE_TOKEN", token);
  os::set_env(env, "PYTHONDONTWRITEBYTECODE", "1");
  return env;
}

Result<SessionPtr> launch_session(Backend& backend, AppHandle& app, SessionLaunch launch) {
  ignore_sigpipe();
  fw::Clock& clock = launch.clock ? *launch.clock : app.clock();
  auto spawned = os::ChildProcess::spawn(launch.spawn);
  if (!spawned) return fw::error(std::string(text::kLaunchFailed) + spawned.error());
  std::unique_ptr<os::ChildProcess> child = std::move(spawned.value());
  os::Fd in = child->take_stdin(), out = child->take_stdout(), err = child->take_stderr();
  // All three ends are checked before the first thread starts, so these early returns leave no
  // thread behind.
  if (!in.valid()) return fw::error(text::kStdinUnavailable);
  if (!out.valid()) return fw::error(text::kStdoutUnavailable);
  if (!err.valid()) return fw::error(text::kStderrUnavailable);

  auto session = std::make_shared<ServiceSession>();
  session->session_id = std::move(launch.session_id);
  session->token = std::move(launch.token);
  session->pipe = std::make_shared<CommandPipe>(clock);
  auto last_error = std::make_shared<LastErrorLine>();

  // Stderr is drained on its own thread because a full pipe would block the child. The Fd is reset
  // inside the body, before the thread is counted out. last_error is shared with the stdout reader
  // through its context.
  start_thread_or_die(backend.threads, [token = session->token, err = std::move(err), last_error]() mutable {
    BufferedReader reader = BufferedReader::from_fd(err.get());
    stderr_reader_loop(reader, token, *last_error);
    err.reset();
  });

  std::unique_ptr<os::ChildControl> control = std::move(child);
  if (backend.launch.wrap_child) control = backend.launch.wrap_child(std::move(control));
  *session->child.lock_ignoring_poison() = std::move(control);

  AppHandle* a = &app;
  // If this thread cannot start, the session is still returned, but its pipe is reported as
  // failed.
  bool writer = start_thread(backend.threads, "backend-stdin",
                             [pipe = session->pipe, in = std::move(in), id = session->session_id, a]() mutable {
                               pipe_writer_loop(pipe, std::move(in), id, a);
                             });
  if (!writer) report_pipe_failure_once(*session->pipe, text::kPipeStartFailed, &app, session->session_id);

  // The fields are filled by position, so this list must follow the order in which ReaderContext
  // declares them.
  ReaderContext ctx{a, &backend, session->pipe, session->session_id, session->capturing, last_error, false, session};
  start_thread_or_die(backend.threads, [ctx = std::move(ctx), out = std::move(out)]() mutable {
    BufferedReader reader = BufferedReader::from_fd(out.get());
    pipe_reader_loop(ctx, reader);
    out.reset();
  });

  (void)backend.hooks.start_frame_demand(app, std::weak_ptr<ServiceSession>(session));
  return session;
}

Reply send_controller_request(ServiceSession& session, const std::string& method, const Json& params) {
  CommandPipe& pipe = *session.pipe;
  // The deadline is fixed before the line is built, so that work counts against the request's
  // time.
  auto deadline = pipe.clock.now() + kRequestTimeout;
  // The id must be the first key, written without spaces: {"id":" takes positions 0 to 6, and a
  // UUID has 36 characters, so substr(7, 36) yields exactly the id whose reply is awaited.
  auto line = build_request_line(os::uuid_v4(), method, params, session.token);
  if (!line) return fw::error(line.error());
  // The id sits between the first two quotes after {"id":
  std::string id = line->substr(7, 36);
  return pipe_send_and_wait(pipe, std::move(id), std::move(line.value()), deadline);
}

// Polls about every 25 ms, since nothing notifies the local condition variable. The child is
// tested before the deadline, so one that has already exited counts as success even when the time
// is up. With 10 ms left, the wait is cut to those 10 ms.
bool wait_child_exit_until(os::ChildControl& child, fw::Clock& clock, fw::Clock::time_point deadline) {
  std::mutex m;
  std::condition_variable cv;
  std::unique_lock<std::mutex> lock(m);
  for (;;) {
    if (child.try_wait()) return true;
    auto now = clock.now();
    if (now >= deadline) return false;
    clock.wait_until(lock, cv, std::min(deadline, now + std::chrono::milliseconds(25)),
                     [&] { return child.try_wait(); });
  }
}

// Gives the child until the deadline to leave by itself, then kills it and allows one more second.
// An error therefore means that even the kill was not seen to work.
Status ensure_previous_backend_exited(os::ChildControl& child, fw::Clock& clock, fw::Clock::time_point deadline) {
  if (wait_child_exit_until(child, clock, deadline)) return {};
  (void)child.kill();
  if (wait_child_exit_until(child, clock, clock.now() + std::chrono::seconds(1))) return {};
  return fw::error(text::kNotExited);
}

// Disconnects the pipe with a last shutdown request, then waits for the child. The three seconds
// start before the disconnect, so a slow disconnect shortens the wait; with the extra second after
// a kill, the exit wait ends about four seconds after the start.
Status stop_session(ServiceSession& session, AppHandle* app) {
  CommandPipe& pipe = *session.pipe;
  auto deadline = pipe.clock.now() + std::chrono::seconds(3);
  // If the line cannot be built, the pipe is still disconnected, just without a farewell, and the
  // wait and kill go on as usual.
  auto line = build_request_line(os::uuid_v4(), "app.shutdown", Json::object(), session.token);
  pipe_disconnect(pipe, line ? std::optional<std::string>(std::move(line.value())) : std::nullopt, text::kStopped);
  Status result;
  {
    // The child stays locked during the whole wait. The scope ends before the broadcast, so no
    // window is told while the lock is held.
    auto child = session.child.lock_ignoring_poison();
    if (*child) result = ensure_previous_backend_exited(**child, pipe.clock, deadline);
  }
  if (app && !result) {
    pipe_disconnect(pipe, std::nullopt, result.error());
    // The exchange lets just the first caller through, so the windows do not get a second
    // disconnect notice for the same pipe.
    if (!pipe.status_sent.exchange(true)) broadcast_disconnected(*app, session.session_id, result.error());
  }
  return result;
}

// ---- lifecycle -------------------------------------------------------------------------

Result<SessionPtr> start_backend(Backend& backend, AppHandle& app) {
  // Callers hold the lifecycle lock; this function does not take it itself.
  if (backend.hooks.quitting(app)) return fw::error(text::kClosing);
  SessionPtr old;
  {
    auto current = backend.current.lock();
    if (!current) return fw::error(text::kStateUnavailable);
    old = **current;
  }
  // A session that is still connected is handed back unchanged, which makes repeated calls cheap.
  if (old && !pipe_is_disconnected(*old->pipe)) return old;
  bool replacing = bool(old);
  if (old) {
    Status stopped = stop_session(*old, &app);
    // Returning here leaves the old session in current, so the next call tries to stop it again
    // before it launches anything.
    if (!stopped) return fw::error(stopped.error());
  }

  std::string session_id = os::uuid_v4();
  // The hook learns the new id before the child exists, so it has run before any event can carry
  // that id.
  backend.hooks.session_started(app, session_id);

  SessionPtr session;
  {
    auto current = backend.current.lock();
    if (!current) return fw::error(text::kStateUnavailable);
    // Asked again because stopping the old service may have taken seconds, during which the app
    // may have begun to quit.
    if (backend.hooks.quitting(app)) return fw::error(text::kClosing);
    std::string token = os::uuid_v4();

    std::filesystem::path dir;
    if (backend.launch.backend_dir) {
      dir = *backend.launch.backend_dir;
    } else {
      auto exe = os::executable_path();
      if (!exe) return fw::error(exe.error());
      dir = exe->parent_path() / "backend";
    }
    auto layout = check_runtime_layout(dir, backend.launch.runtime);
    if (!layout) return fw::error(layout.error());

    SessionLaunch launch;
    launch.spawn.program = layout->interpreter;
    // -I makes Python ignore its PYTHON* variables and the user's site folder, -S skips the site
    // module, and -B stops bytecode files, which the variable in the environment could not do
    // under -I.
    launch.spawn.args = {"-I", "-B", "-S", layout->service.string()};
    launch.spawn.cwd = dir;
    // The environment copies the token here; the move into launch.token must come after this line,
    // or the child would get an empty one.
    launch.spawn.env = service_environment(os::current_environment(), token);
    launch.session_id = session_id;
    launch.token = std::move(token);
    auto launched = launch_session(backend, app, std::move(launch));
    if (!launched) return fw::error(launched.error());
    session = std::move(launched.value());
    **current = session;
    backend.starts.fetch_add(1);
  }

  // False after restart_backend, because shutdown_backend has already cleared current; that caller
  // asks for the state itself.
  if (!replacing) return session;
  // This start replaced a service that had died: the windows learn of the new one.
  Reply state = dispatch_controller_request(*session, "state.get", Json::object());
  if (state) {
    if (backend.hooks.quitting(app)) return fw::error(text::kClosing);
    deliver_snapshot(app, *state, true);
    return session;
  }
  // A replacement that cannot give its first state is stopped again, and the caller gets the
  // request's error. The session stays in current, disconnected, so the next start replaces it.
  Status stopped = stop_session(*session, &app);
  if (!stopped) return fw::error(stopped.error());
  return fw::error(state.error());
}

Result<SessionPtr> ensure_backend(Backend& backend, AppHandle& app) {
  auto lifecycle = backend.lifecycle.lock();
  if (!lifecycle) return fw::error(text::kStateUnavailable);
  return start_backend(backend, app);
}

// Ignores poisoning so that a shutdown still works after a failure elsewhere. With no session
// there is nothing to do and the result is success; if the stop fails, current keeps the session
// for another try.
Status shutdown_backend(Backend& backend, AppHandle* app) {
  SessionPtr session;
  {
    auto current = backend.current.lock_ignoring_poison();
    session = *current;
  }
  if (!session) return {};
  Status stopped = stop_session(*session, app);
  if (!stopped) return stopped;
  auto current = backend.current.lock_ignoring_poison();
  // current was unlocked during the stop, so it is cleared only if it still holds the session that
  // was stopped.
  if (*current == session) current->reset();
  return {};
}

Result<Json> restart_backend(Backend& backend, AppHandle& app) {
  auto lifecycle = backend.lifecycle.lock();
  if (!lifecycle) return fw::error(text::kStateUnavailable);
  // Tested before anything is stopped, so a missing main window leaves the running service
  // untouched.
  if (!backend.hooks.reset_checkpoint_if_alive(app)) return fw::error(text::kMainUnavailable);
  Status down = shutdown_backend(backend, &app);
  if (!down) return fw::error(down.error());
  auto session = start_backend(backend, app);
  if (!session) return fw::error(session.error());
  return dispatch_controller_request(**session, "state.get", Json::object());
}

SessionPtr session_if_current(Backend& backend, const std::string& session_id) {
  SessionPtr s;
  {
    auto current = backend.current.lock();
    if (!current) return nullptr;
    s = **current;
  }
  if (!s || s->session_id != session_id || pipe_is_disconnected(*s->pipe)) return nullptr;
  return s;
}

// Takes each lock with try_lock, so it never waits for one: a lock held elsewhere simply counts as
// busy. The locks are released on return, so the answer holds for the moment of the check and not
// beyond it.
SessionPtr idle_session(Backend& backend) {
  auto lifecycle = backend.lifecycle.try_lock();
  if (!lifecycle) return nullptr;
  auto fullscreen = backend.fullscreen.try_lock();
  if (!fullscreen || fullscreen->operator*().has_value()) return nullptr;
  auto current = backend.current.try_lock();
  if (!current) return nullptr;
  SessionPtr s = **current;
  if (!s || s->capturing->load()) return nullptr;
  auto shortcut = s->shortcut.try_lock();
  if (!shortcut || !pipe_is_idle(*s->pipe)) return nullptr;
  return s;
}

std::optional<std::string> idle_session_id(Backend& backend) {
  if (auto s = idle_session(backend)) return s->session_id;
  return std::nullopt;
}

// idle_session sees just this side of the pipe, so the service is also asked for its state, and
// that must name the same session and show no error, capture, duck or fade.
SessionPtr quiescent_session(Backend& backend, const std::string& session_id) {
  SessionPtr s = idle_session(backend);
  if (!s || s->session_id != session_id) return nullptr;
  Reply r = dispatch_controller_request(*s, "state.get", Json::object());
  if (!r) return nullptr;
  const Json& st = *r;
  auto is = [&](const char* ptr, const Json& want) {
    auto p = Json::json_pointer(ptr);
    // Without this test, at() would throw on a missing path.
    if (!st.contains(p)) return false;
    const Json& v = st.at(p);
    // JSON numbers compare by value, so 0.0 would equal 0; the type test accepts a true integer
    // only.
    if (want.is_number_integer()) return v.is_number_integer() && v == want;
    return v == want;
  };
  if (!is("/_sessionId", session_id) || !is("/connection", "ready") || !is("/error", "") ||
      !is("/hotkeyStatus/capturingIndex", -1) || !is("/duckRemaining", 0) || !is("/fadeRemaining", 0))
    return nullptr;
  return s;
}

}  // namespace plinkard::backend
