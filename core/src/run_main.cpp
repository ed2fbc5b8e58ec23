/*
 * Assembles the application and runs it to its exit code. The command table, the managed states
 * and the event handlers are registered on a builder first, then the context is made on a separate
 * thread with a larger stack, and build() turns both into an application. Window events reach
 * their handler through a shared pointer that is filled only after the build, so that store has to
 * come before run(). A failed build returns 101, and a launch handed to a running copy returns 0.
 */
#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "plinkard/backend/backend.hpp"
#include "plinkard/backend/desktop_startup.hpp"
#include "plinkard/surfaces/fullscreen.hpp"
#include "plinkard/surfaces/launch.hpp"
#include "plinkard/surfaces/surfaces.hpp"
#include "plinkard/surfaces/window_state.hpp"
#include "plinkard/core/app.hpp"
#include "plinkard/notifications/notifications.hpp"
#include "plinkard/os/signals.hpp"
#include "plinkard/surfaces/state.hpp"
#include "plinkard/framework/log.hpp"

namespace plinkard::core {

std::shared_ptr<commands::CommandBodies> make_command_bodies() {
  auto bodies = std::make_shared<commands::CommandBodies>();
  backend::install_backend_commands(*bodies);
  surfaces::install_fullscreen_command(*bodies);
  surfaces::install_surface_commands(*bodies);
  surfaces::install_launch_commands(*bodies);
  notifications::install_notification_commands(*bodies);
  // Assigned after the installers, so these two win over anything an installer put in the same
  // slots.
  bodies->desktop_startup = backend::desktop_startup;
  bodies->remember_monitor = surfaces::remember_monitor;
  return bodies;
}

namespace {

// Lives on the creating thread's stack and is shared without a lock: the creator touches it again
// only after the join. An empty context means failure, with the reason in the text.
struct ContextJob {
  const ContextFactory* factory;
  std::optional<fw::Context> context;
  std::string failure;
};

void* build_context_thread(void* p) {
  auto* job = static_cast<ContextJob*>(p);
  // An exception leaving a thread's start function would terminate the process, so each one is
  // turned into text for the creator to log.
  try {
    job->context = (*job->factory)();
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown error";
  }
  return nullptr;
}

}  // namespace

fw::Context build_context_on_big_stack(const ContextFactory& build_context) {
  ContextJob job{&build_context, std::nullopt, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 8 * 1024 * 1024 is 8,388,608 bytes, set explicitly instead of relying on the default thread
  // stack size.
  pthread_attr_setstacksize(&attr, std::size_t{8} * 1024 * 1024);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, build_context_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // pthread functions return their error number rather than setting errno, hence strerror(rc).
    fw::log::error("core", std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
    std::abort();
  }
  pthread_join(thread, nullptr);
  if (!job.context) {
    fw::log::error("core", "the generated application context failed during creation: " + job.failure);
    // _Exit skips the usual stdio flush and static destructors, so the message is pushed out by
    // hand.
    std::fflush(stderr);
    std::_Exit(101);
  }
  return std::move(*job.context);
}

int run_main(fw::Platform& platform, const std::vector<std::string>& args, const std::string& cwd,
             const ContextFactory& build_context, bool quit_on_signals) {
  fw::Builder builder(platform);
  builder.single_instance(on_second_instance);
  builder.manage(surfaces::new_launch())
      .manage(backend::new_backend(args))
      .manage(notifications::new_notifications())
      .manage(surfaces::new_surfaces())
      .manage(surfaces::new_deadlines())
      .manage(surfaces::new_owner())
      .manage(surfaces::new_mini());
  std::shared_ptr<const commands::CommandBodies> bodies = make_command_bodies();
  builder.invoke_handler(
      [bodies](fw::AppHandle& app, fw::Invocation& call) { return dispatch_command(app, call, bodies); });
  // Window events carry no application; they reach the handler once it is built.
  auto built = std::make_shared<std::atomic<fw::AppHandle*>>(nullptr);
  // Until the pointer is stored, events are dropped rather than sent to a null application.
  builder.on_window_event([built](fw::Window& w, fw::WindowEvent& e) {
    if (fw::AppHandle* a = built->load()) on_window_event(*a, w, e);
  });
  builder.setup(setup_app);

  fw::Context context = build_context_on_big_stack(build_context);
  auto app = builder.build(std::move(context), args, cwd);
  // The result has two layers: an error here, and below it a success that holds no application.
  if (!app) {
    fw::log::error("core", "Could not start Plinkard: " + app.error());
    return 101;
  }
  if (!*app) return 0;  // a running copy took our arguments
  built->store(&(*app)->handle());
  if (quit_on_signals) {
    // The raw pointer stays valid throughout run(), since the application is owned by this
    // function. Failing to watch signals only costs a warning.
    fw::AppHandle* handle = &(*app)->handle();
    if (fw::Status s = os::watch_quit_signals([handle](int sig) { on_quit_signal(*handle, sig); }); !s)
      fw::log::warn("core", s.error());
  }
  return (*app)->run(on_run_event);
}

}  // namespace plinkard::core
