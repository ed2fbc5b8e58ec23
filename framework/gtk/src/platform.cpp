// The platform: the display, the single-instance claim, and the application built on it.
#include "app.hpp"

#include <cstdlib>

#include "instance.hpp"
#include "plinkard/framework/gtk.hpp"

namespace plinkard::fw::gtk {

namespace {

using namespace detail;

class GtkPlatform final : public Platform {
 public:
  GtkPlatform(int& argc, char**& argv) : main_(std::this_thread::get_id()) {
    // Without a GPU the pages' WebGL is drawn by llvmpipe in their web process, which
    // wakes a rasteriser thread per core for each pass it draws. The pages' canvases are
    // small: waking them all costs more CPU than sharing the work saves. Set before any
    // web process starts (each inherits it); a count the user chose stands.
    if (software_rendering()) setenv("LP_NUM_THREADS", kSoftwareRasterThreads, 0);
    display_ok_ = gtk_init_check(&argc, &argv);
  }
  ~GtkPlatform() override {
    app_.reset();
    instance_.reset();
  }

  Result<bool> claim_single_instance(const std::string& identifier, const std::vector<std::string>& args,
                                     const std::string& cwd) override {
    bool handed_over = false;
    auto server = InstanceServer::claim(identifier, args, cwd, handed_over);
    if (!server) return error(server.error());
    if (handed_over) return false;
    instance_ = std::move(server.value());
    return true;
  }

  Result<std::shared_ptr<AppHandle>> build(AppConfig config) override {
    if (!display_ok_) return error("Could not open the display.");
    if (std::this_thread::get_id() != main_) return error("The application must be built on the main thread.");
    std::vector<WindowOptions> declared = config.context.windows;
    auto app = std::make_shared<GtkApp>(std::move(config), main_);
    if (Status s = app->init(); !s) return error(s.error());
    for (const auto& w : declared) {
      auto r = app->create_on_main(w);
      if (!r) return error(r.error());
    }
    app_ = app;
    if (instance_) {
      GtkApp* a = app.get();
      instance_->set_delivery([a](std::vector<std::string> args, std::string cwd) {
        return a->deliver_second_instance(std::move(args), std::move(cwd));
      });
    }
    return std::shared_ptr<AppHandle>(app);
  }

  int run(AppHandle& app, RunEventHandler on_run_event) override {
    return static_cast<GtkApp&>(app).run(std::move(on_run_event));
  }

 private:
  std::thread::id main_;
  bool display_ok_ = false;
  std::unique_ptr<InstanceServer> instance_;
  std::shared_ptr<GtkApp> app_;
};

}  // namespace

std::unique_ptr<Platform> make_platform(int& argc, char**& argv) { return std::make_unique<GtkPlatform>(argc, argv); }

bool software_rendering() {
  static const bool software = !detail::has_render_node("/dev/dri");
  return software;
}

}  // namespace plinkard::fw::gtk
