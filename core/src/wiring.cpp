// The one place where the subsystems are connected to each other.
#include "plinkard/backend/backend.hpp"
#include "plinkard/backend/frame_demand.hpp"
#include "plinkard/backend/pipe.hpp"
#include "plinkard/backend/request.hpp"
#include "plinkard/core/app.hpp"
#include "plinkard/notifications/notifications.hpp"
#include "plinkard/surfaces/mini_shape.hpp"
#include "plinkard/surfaces/surfaces.hpp"

namespace plinkard::core {

// Fills the hook tables inside the managed Backend, Owner and Surfaces states, so those must
// already be registered with the builder. setup_app calls it before starting anything that could
// use a hook.
void wire_subsystems(fw::AppHandle& app) {
  auto& backend = app.state<backend::Backend>();
  auto& b = backend.hooks;
  b.quitting = surfaces::is_quitting;
  b.reset_checkpoint_if_alive = surfaces::reset_checkpoint_if_alive;
  b.mini_current_generation = surfaces::current_generation;
  b.mini_allowed = surfaces::mini_allowed;
  b.mini_wants_frames = surfaces::mini_frames_check(app);
  b.session_started = notifications::session_started;
  b.notification = notifications::forward_controller_notification;
  b.hide_if_started_minimised = hide_if_started_minimised;
  backend::install_frame_demand(backend);

  auto& owner = app.state<surfaces::Owner>().hooks;
  // Adapts the signature: the owner knows just the application handle, while the backend function
  // wants its own state.
  owner.idle_session_id = [](fw::AppHandle& a) { return backend::idle_session_id(a.state<backend::Backend>()); };
  owner.quiescent_session = [](fw::AppHandle& a, const std::string& id) {
    return backend::quiescent_session(a.state<backend::Backend>(), id) != nullptr;
  };
  owner.cancel_capture_when_hidden = backend::cancel_capture_when_hidden;
  // Runs commit only for an idle session whose pipe is open and has nothing pending or queued; one
  // queued entry is enough to return false without calling it. The lock is held during commit, so
  // commit must not lock the same mutex again.
  owner.with_idle_pipe = [](fw::AppHandle& a, const std::function<bool()>& commit) {
    // Never waits: a busy lock means no commit this time.
    backend::SessionPtr session = backend::idle_session(a.state<backend::Backend>());
    if (!session || !session->pipe) return false;
    std::unique_lock<std::mutex> lock(session->pipe->mutex, std::try_to_lock);
    // Ownership is tested first: the short-circuit keeps the pipe's fields from being read without
    // the lock.
    if (!lock.owns_lock() || session->pipe->closed || !session->pipe->pending.empty() || !session->pipe->queue.empty())
      return false;
    return commit();
  };

  surfaces::install_mini_shape_hooks(app.state<surfaces::Surfaces>().hooks);
  notifications::connect_notifications(app);
}

}  // namespace plinkard::core
