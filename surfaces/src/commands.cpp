// The surfaces' command bodies as the dispatcher calls them.
#include <exception>

#include "internal.hpp"

namespace plinkard::surfaces {

namespace {

// Turns page commands into calls on the surfaces and sends back exactly one outcome per branch. A
// command body first checks which window asked, then either answers at once or queues a job
// through on_pool. The job's return type picks the answer_with overload: a Json result resolves
// with its value, a plain Status with null, and a failure of either rejects with its error text.
void answer_with(const fw::Answer& answer, const Result<Json>& r) {
  if (r) answer.resolve(*r);
  else answer.reject(r.error());
}

void answer_with(const fw::Answer& answer, const Status& s) {
  if (s) answer.resolve(nullptr);
  else answer.reject(s.error());
}

// Hands waiting work to the blocking pool; an exception becomes the answer.
template <class F>
void on_pool(AppHandle& app, fw::Answer answer, F work) {
  app.spawn_blocking([answer, work = std::move(work)]() mutable {
    try {
      answer_with(answer, work());
    } catch (const std::exception& e) {
      answer.reject(e.what());
    }
  });
}

}  // namespace

// Only "main" may change the policy, and only with enabled given; pinned alone is rejected. With
// neither value, "main", "mini" and "tray" get the stored policy back without a pool job. So
// "mini" sending enabled=true is refused, while "mini" sending nothing reads.
void mini_policy_command(AppHandle& app, const std::string& label, std::optional<bool> enabled,
                         std::optional<bool> pinned, fw::Answer answer) {
  if (label == "main" && enabled) {
    // The job can run after this call has returned, so it keeps a pointer and the app must outlive
    // it.
    AppHandle* a = &app;
    bool on = *enabled;
    return on_pool(app, std::move(answer), [a, on, pinned] { return set_policy(*a, on, pinned); });
  }
  if (pinned || enabled || (label != "main" && label != "mini" && label != "tray"))
    return void(answer.reject(commands::kUnavailableFromWindow));
  answer_with(answer, read_policy(app));
}

void surface_window_command(AppHandle& app, commands::SurfaceWindowArgs args, fw::Answer answer) {
  const std::string& l = args.label;
  if (l != "main" && l != "mini" && l != "tray") return void(answer.reject(commands::kUnavailableFromWindow));
  AppHandle* a = &app;
  if (args.action == "mini" && (l == "main" || l == "tray")) {
    // Read before queueing, so the job carries the revision current at the request, even if the
    // policy changes while it waits.
    auto revision = policy_revision_if_enabled(app);
    if (!revision) return void(answer.reject(revision.error()));
    std::uint64_t r = *revision;
    return on_pool(app, std::move(answer), [a, r] { return open_surface(*a, "mini", r, std::nullopt); });
  }
  if (args.action == "tray" && l == "main")
    return on_pool(app, std::move(answer), [a] { return open_surface(*a, "tray", std::nullopt, std::nullopt); });
  // The rest waits on windows too (and the mini player's on its transition).
  on_pool(app, std::move(answer), [a, args = std::move(args)] { return surface_window_action(*a, args); });
}

// The bodies capture nothing and receive the app on each call, so installing them needs no app
// yet.
void install_surface_commands(commands::CommandBodies& bodies) {
  bodies.main_ready = [](AppHandle& app) { return main_ready_command(app); };
  bodies.main_opened = [](AppHandle& app, std::uint64_t id) -> Status {
    main_opened_command(app, id);
    return {};
  };
  bodies.main_checkpoint = [](AppHandle& app, std::uint64_t id, std::optional<commands::Workspace> ws) -> Status {
    main_checkpoint_command(app, id, ws);
    return {};
  };
  bodies.mini_memory_saver = [](AppHandle& app, std::optional<bool> enabled) {
    return mini_memory_saver_command(app, enabled);
  };
  bodies.mini_policy = [](AppHandle& app, const std::string& label, std::optional<bool> enabled,
                          std::optional<bool> pinned,
                          fw::Answer answer) { mini_policy_command(app, label, enabled, pinned, std::move(answer)); };
  bodies.surface_window = [](AppHandle& app, commands::SurfaceWindowArgs args, fw::Answer answer) {
    surface_window_command(app, std::move(args), std::move(answer));
  };
}

}  // namespace plinkard::surfaces
