// Shared helpers of the wine tests: loading the plug-in, building a host
// stack, and waiting for windows of another thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "nsis_plugin.h"

namespace wt {

extern bool g_plain_process;

struct Plugin {
  HMODULE module = nullptr;
  mibbin::nsis::PluginFunction page = nullptr, running = nullptr, retire = nullptr;
};
// "MibbinSkin.dll" (shipped table) or "MibbinSkinFixture.dll" (test table),
// from the test program's own folder.
const Plugin& plugin(const wchar_t* dll);

std::wstring exe_dir();

// A host stack of `string_size` WCHARs per entry, allocated like the host.
class Stack {
 public:
  explicit Stack(int string_size) : size_(string_size) {}
  ~Stack();
  Stack(const Stack&) = delete;
  Stack& operator=(const Stack&) = delete;
  void push(const std::wstring& text);
  std::wstring top() const;  // "<empty>" when empty
  int depth() const;
  int size() const { return size_; }
  mibbin::StackEntry** top_ptr() { return &top_; }
  void call(mibbin::nsis::PluginFunction fn, HWND parent = nullptr) { fn(parent, size_, nullptr, &top_, nullptr); }

 private:
  mibbin::StackEntry* top_ = nullptr;
  int size_;
};

// Polls `pred` every 20 ms until it is true or `ms` pass.
template <class Pred>
bool wait_for(Pred pred, int ms = 10000) {
  for (int t = 0; t < ms; t += 20) {
    if (pred()) return true;
    Sleep(20);
  }
  return pred();
}

// Runs the message loop of this thread for `ms` milliseconds.
void pump(int ms);

std::wstring window_text(HWND h);

}  // namespace wt
