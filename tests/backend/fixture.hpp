#pragma once
// A shell on the memory backend with the bridge's commands installed, and the
// staged stand-in service as its controller.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "plinkard/backend/backend.hpp"
#include "plinkard/backend/request.hpp"
#include "plinkard/core/commands.hpp"
#include "plinkard/framework/memory.hpp"

namespace plinkard::backend::testing {

using fw::Json;
using namespace std::chrono_literals;

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus a running number keeps logs apart between test processes and between tests
    // in one process.
    log_path = std::filesystem::temp_directory_path() /
               ("plinkard-standin-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++) + ".log");
    std::filesystem::remove(log_path);
    setenv("PLINKARD_STANDIN_LOG", log_path.c_str(), 1);
    backend = new_backend({});
    backend->launch.backend_dir = PLINKARD_STAGE_BACKEND;
    // Virtual and called from here rather than a constructor, so a derived fixture's override
    // takes effect.
    configure(*backend);
    fw::Builder builder(platform);
    builder.manage(backend);
    auto bodies = std::make_shared<commands::CommandBodies>();
    install_backend_commands(*bodies);
    std::shared_ptr<const commands::CommandBodies> b = bodies;
    builder.invoke_handler([b](fw::AppHandle& app, fw::Invocation& c) { return core::dispatch_command(app, c, b); });
    fw::Context ctx;
    ctx.identifier = "test.backend";
    for (const char* l : {"main", "mini", "tray", "other"}) ctx.windows.push_back(fw::WindowOptions{l});
    auto built = builder.build(ctx, {}, "/");
    ASSERT_TRUE(built.ok());
    app_ = std::move(built.value());
    ASSERT_TRUE(platform.start(nullptr));
  }

  void TearDown() override {
    // The environment belongs to the whole process; values left behind would leak into the next
    // test.
    for (const char* v : {"PLINKARD_STANDIN_SCENARIO", "PLINKARD_STANDIN_FAULT_METHOD", "PLINKARD_STANDIN_FAULT_COUNT",
                          "PLINKARD_STANDIN_LATE_MS", "PLINKARD_STANDIN_HOLD_COUNT", "PLINKARD_STANDIN_HOLD_MS",
                          "PLINKARD_STANDIN_LINGER_S", "OPENBLAS_NUM_THREADS"})
      unsetenv(v);
    // Also runs after a failed SetUp, when there may be no app. Shutdown comes first, then the
    // wait for the pipe threads.
    if (app_) {
      Status s = shutdown_backend(*backend, nullptr);
      EXPECT_TRUE(s.ok()) << s.error();
      EXPECT_TRUE(wait_for_pipe_threads(*backend, 10s)) << "pipe threads still running";
    }
    std::filesystem::remove(log_path);
  }

  // Hooks of the other subsystems, as a test wants them.
  virtual void configure(Backend& b) {
    b.hooks.mini_allowed = [this](fw::AppHandle&) { return mini_on.load(); };
    b.hooks.mini_wants_frames = [this](fw::AppHandle&) { return mini_on.load(); };
    b.hooks.mini_current_generation = [this](fw::AppHandle&) -> fw::Result<std::uint64_t> {
      if (!mini_on.load()) return fw::error("Mini player unavailable");
      return mini_generation.load();
    };
  }

  fw::AppHandle& app() { return app_->handle(); }

  std::pair<bool, Json> request(const std::string& label, const std::string& method, const std::string& params = "{}",
                                const std::string& extra = "") {
    // Both pieces are inserted as raw JSON, so extra must begin with its own comma, as in ,"a":1.
    std::string args = R"({"method":")" + method + R"(","params":)" + params + extra + "}";
    return platform.invoke(label, "controller_request", args, 20s);
  }

  std::vector<Json> log_records(const std::string& kind = "") const {
    std::vector<Json> out;
    std::ifstream in(log_path);
    for (std::string line; std::getline(in, line);) {
      Json r = Json::parse(line, nullptr, false);
      // Lines that do not parse are skipped, so reading while a record is half written does no
      // harm.
      if (!r.is_discarded() && (kind.empty() || r.value("kind", "") == kind)) out.push_back(r);
    }
    return out;
  }

  std::vector<fw::memory::Emitted> events(const std::string& label, const std::string& event) const {
    std::vector<fw::memory::Emitted> out;
    for (auto& e : platform.emitted(label))
      if (e.event == event) out.push_back(e);
    return out;
  }

  // The pointer is copied while the lock is held; the caller holds no lock afterwards.
  SessionPtr current() { return *backend->current.lock_ignoring_poison(); }

  static int& counter() {
    static int n = 0;
    return n;
  }

  fw::memory::MemoryPlatform platform;
  std::shared_ptr<Backend> backend;
  std::unique_ptr<fw::App> app_;
  std::filesystem::path log_path;
  std::atomic<bool> mini_on{true};
  std::atomic<std::uint64_t> mini_generation{7};
};

}  // namespace plinkard::backend::testing
