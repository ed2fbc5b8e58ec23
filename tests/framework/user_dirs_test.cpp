/*
 * Checks how the user's config and cache folders are chosen from XDG_CONFIG_HOME, XDG_CACHE_HOME
 * and HOME. Each case sets all three through scoped guards, asks for both folders, and has the old
 * environment back before the next case. An absolute XDG value wins, otherwise an absolute HOME
 * gets .config or .cache appended, and with neither the call fails.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "plinkard/framework/user_dirs.hpp"

namespace {

using namespace plinkard;

// Sets an environment variable for one scope, or removes it for nullopt.
struct Env {
  Env(const char* name, std::optional<std::string> value) : name(name) {
    // Copied into a string, because the setenv or unsetenv below may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv(name)) saved = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~Env() {
    if (saved) setenv(name, saved->c_str(), 1);
    else unsetenv(name);
  }
  // Only the pointer is kept, so the name must outlive the guard, as a literal does.
  const char* name;
  std::optional<std::string> saved;
};

TEST(UserDirs, OnlyAbsoluteFoldersCountAndNothingSharedStandsIn) {
  struct Case {
    const char* name;
    std::optional<std::string> xdg, home;
    std::optional<std::string> config, cache;  // nullopt: refused
  } cases[] = {
      {"both set", "/x", "/home/u", "/x", "/x"},
      {"HOME only", std::nullopt, "/home/u", "/home/u/.config", "/home/u/.cache"},
      {"relative XDG value ignored", "rel/dir", "/home/u", "/home/u/.config", "/home/u/.cache"},
      {"empty XDG value ignored", "", "/home/u", "/home/u/.config", "/home/u/.cache"},
      {"relative HOME", std::nullopt, "home/u", std::nullopt, std::nullopt},
      {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    Env home("HOME", c.home), config_home("XDG_CONFIG_HOME", c.xdg), cache_home("XDG_CACHE_HOME", c.xdg);
    auto config = fw::user_config_dir();
    auto cache = fw::user_cache_dir();
    EXPECT_EQ(config.ok(), c.config.has_value()) << c.name;
    EXPECT_EQ(cache.ok(), c.cache.has_value()) << c.name;
    // A wrong refusal was already reported above; this test keeps the failed result from being
    // dereferenced.
    if (c.config && config) {
      EXPECT_EQ(config->string(), *c.config) << c.name;
    }
    if (c.cache && cache) {
      EXPECT_EQ(cache->string(), *c.cache) << c.name;
    }
    if (!config) {
      EXPECT_EQ(config.error(), fw::kNoUserConfigDir) << c.name;
    }
  }
}

}  // namespace
