#pragma once
// The single-instance facility: a per-user Unix socket. The first copy
// listens; a later copy hands its arguments and folder over and ends.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plinkard/framework/framework.hpp"

namespace plinkard::fw::gtk::detail {

class InstanceServer {
 public:
  // False when the running copy can no longer take a start (it is ending).
  using Delivery = std::function<bool(std::vector<std::string> args, std::string cwd)>;

  // Null with `handed_over` set when a running copy took the arguments.
  static Result<std::unique_ptr<InstanceServer>> claim(const std::string& identifier,
                                                       const std::vector<std::string>& args, const std::string& cwd,
                                                       bool& handed_over);
  ~InstanceServer();

  // Hand-overs that arrive before this is set wait for it.
  void set_delivery(Delivery delivery);
  const std::string& path() const { return path_; }

 private:
  InstanceServer(std::string path, int listen_fd, int lock_fd);
  void serve();
  bool deliver(std::vector<std::string> args, std::string cwd);

  std::string path_;
  int listen_fd_ = -1;
  int lock_fd_ = -1;  // held locked while this copy runs
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::mutex mutex_;
  Delivery delivery_;
  std::vector<std::pair<std::vector<std::string>, std::string>> waiting_;
};

}  // namespace plinkard::fw::gtk::detail
