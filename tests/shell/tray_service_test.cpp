/*
 * Follows tray volume choices all the way to a launched service. The service logs what it receives
 * to the file named in an environment variable, and the test reads the requests back from there.
 * The variable must be set before the first choice starts the service, and the log is deleted
 * after shutdown.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "plinkard/surfaces/tray.hpp"
#include "shell.hpp"

namespace plinkard::shell::testing {
namespace {

// The tray menu's volume choices start the service when needed and send it
// their request; the reply is dropped.
TEST(TrayMenuService, VolumeChoicesReachTheService) {
  auto log = std::filesystem::temp_directory_path() / ("plinkard-tray-" + std::to_string(::getpid()) + ".log");
  std::filesystem::remove(log);
  setenv("PLINKARD_STANDIN_LOG", log.c_str(), 1);
  {
    Shell s;
    auto& b = s.app->state<backend::Backend>();
    b.launch.backend_dir = PLINKARD_STAGE_BACKEND;
    // Rereads the whole log on each poll. A line that does not parse yet, such as one half
    // written, is skipped and picked up by a later poll. The request is JSON text inside a JSON
    // record, hence the second parse.
    auto requests = [&] {
      std::vector<Json> out;
      std::ifstream in(log);
      for (std::string line; std::getline(in, line);) {
        Json r = Json::parse(line, nullptr, false);
        if (!r.is_discarded() && r.value("kind", "") == "request")
          out.push_back(Json::parse(r["line"].get<std::string>()));
      }
      return out;
    };
    on_tray_menu(*s.app, "cycle");
    // Waiting here fixes the order of the two requests in the log.
    ASSERT_TRUE(fw::memory::eventually([&] { return requests().size() == 1; }, 20s));
    on_tray_menu(*s.app, "mute");
    ASSERT_TRUE(fw::memory::eventually([&] { return requests().size() == 2; }, 20s));
    auto r = requests();
    EXPECT_EQ(r[0]["method"], "volume.cycle");
    EXPECT_EQ(r[0]["params"], Json::object());
    EXPECT_EQ(r[1]["method"], "volume.action");
    EXPECT_EQ(r[1]["params"], Json::parse(R"({"action":"mute"})"));
    EXPECT_EQ(b.starts.load(), 1u) << "the second choice uses the running service";

    Status stopped = backend::shutdown_backend(b, nullptr);
    EXPECT_TRUE(stopped.ok()) << stopped.error();
    EXPECT_TRUE(backend::wait_for_pipe_threads(b, 10s));
  }
  unsetenv("PLINKARD_STANDIN_LOG");
  std::filesystem::remove(log);
}

}  // namespace
}  // namespace plinkard::shell::testing
