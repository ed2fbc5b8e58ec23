#include "wine_test.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cwchar>

namespace wt {

bool g_plain_process = false;

std::wstring exe_dir() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path, n);
  return p.substr(0, p.find_last_of(L"\\/"));
}

const Plugin& plugin(const wchar_t* dll) {
  static Plugin shipped, fixture;
  bool is_fixture = std::wcscmp(dll, L"MibbinSkinFixture.dll") == 0;
  Plugin& p = is_fixture ? fixture : shipped;
  if (p.module == nullptr) {
    p.module = LoadLibraryW((exe_dir() + L"\\" + dll).c_str());
    if (p.module != nullptr) {
      p.page =
          reinterpret_cast<mibbin::nsis::PluginFunction>(reinterpret_cast<void*>(GetProcAddress(p.module, "Page")));
      p.running =
          reinterpret_cast<mibbin::nsis::PluginFunction>(reinterpret_cast<void*>(GetProcAddress(p.module, "Running")));
      p.retire = reinterpret_cast<mibbin::nsis::PluginFunction>(
          reinterpret_cast<void*>(GetProcAddress(p.module, "RetireRuntime")));
    }
  }
  return p;
}

Stack::~Stack() {
  while (top_ != nullptr) {
    mibbin::StackEntry* n = top_->next;
    GlobalFree(top_);
    top_ = n;
  }
}

void Stack::push(const std::wstring& text) {
  mibbin::HostStack s(&top_, size_, mibbin::nsis::free_entry);
  s.push(std::u16string_view(reinterpret_cast<const char16_t*>(text.c_str()), text.size()), mibbin::nsis::alloc_entry);
}

std::wstring Stack::top() const {
  if (top_ == nullptr) return L"<empty>";
  const char16_t* t = mibbin::entry_text(top_);
  std::wstring s;
  for (int i = 0; i < size_ && t[i] != 0; ++i) s.push_back(static_cast<wchar_t>(t[i]));
  return s;
}

int Stack::depth() const {
  int n = 0;
  for (mibbin::StackEntry* e = top_; e != nullptr; e = e->next) ++n;
  return n;
}

void pump(int ms) {
  ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
  while (GetTickCount64() < end) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

std::wstring window_text(HWND h) {
  wchar_t buf[512];
  int n = GetWindowTextW(h, buf, 512);
  return std::wstring(buf, n > 0 ? n : 0);
}

}  // namespace wt

namespace {

TEST(Exports, ExactlyTheThreeUndecoratedNames) {
  for (const wchar_t* dll : {L"MibbinSkin.dll", L"MibbinSkinFixture.dll"}) {
    const wt::Plugin& p = wt::plugin(dll);
    ASSERT_NE(p.module, nullptr);
    EXPECT_NE(p.page, nullptr);
    EXPECT_NE(p.running, nullptr);
    EXPECT_NE(p.retire, nullptr);
    EXPECT_EQ(GetProcAddress(p.module, "_Page"), nullptr);
    EXPECT_EQ(GetProcAddress(p.module, "Page@20"), nullptr);
    EXPECT_EQ(GetProcAddress(p.module, "DllMain"), nullptr);
  }
}

TEST(Exports, IconResource101LoadsAt256) {
  HICON icon = static_cast<HICON>(
      LoadImageW(wt::plugin(L"MibbinSkin.dll").module, MAKEINTRESOURCEW(101), IMAGE_ICON, 256, 256, LR_DEFAULTCOLOR));
  ASSERT_NE(icon, nullptr);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bm = {};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 256);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  DestroyIcon(icon);
}

// The plug-in's own brushes (#101113 and #191A1E) alive among the handles made
// after `first` and before `last`. Windows counts a process's GDI objects
// itself; wine does not (its count is always 0) but numbers handles in order,
// the index in the low word and the type and generation above it, so the
// handles in between can be tried.
int plugin_brushes_between(HGDIOBJ first, HGDIOBJ last) {
  int n = 0;
  const auto lo = [](HGDIOBJ h) { return static_cast<unsigned>(reinterpret_cast<UINT_PTR>(h) & 0xFFFF); };
  for (unsigned index = lo(first) + 1; index < lo(last); ++index) {
    for (unsigned high = 0; high <= 0xFFFF; ++high) {
      HGDIOBJ h = reinterpret_cast<HGDIOBJ>(static_cast<UINT_PTR>(high << 16 | index));
      LOGBRUSH lb = {};
      if (GetObjectType(h) != OBJ_BRUSH || GetObjectW(h, sizeof lb, &lb) != sizeof lb) continue;
      if (lb.lbColor == RGB(0x10, 0x11, 0x13) || lb.lbColor == RGB(0x19, 0x1A, 0x1E)) {
        ++n;
        break;  // one object per index (wine also takes a high word of 0 for any generation)
      }
    }
  }
  return n;
}

// The host unloads the plug-in after every call that does not pin it (such
// as RetireRuntime): the two brushes made at load must go with it.
TEST(Exports, UnloadingFreesTheBrushesMadeAtLoad) {
  const std::wstring copy = wt::exe_dir() + L"\\MibbinSkinUnload.dll";
  ASSERT_TRUE(CopyFileW((wt::exe_dir() + L"\\MibbinSkin.dll").c_str(), copy.c_str(), FALSE));
  HANDLE self = GetCurrentProcess();
  // Freed handles are handed out again first: fill the gaps, so that what the
  // library makes lies between the two probes.
  std::vector<HBRUSH> filler;
  for (int i = 0; i < 256; ++i) filler.push_back(CreateSolidBrush(RGB(9, 9, 9)));
  HBRUSH before = CreateSolidBrush(RGB(1, 2, 3));
  const DWORD counted = GetGuiResources(self, GR_GDIOBJECTS);
  HMODULE m = LoadLibraryW(copy.c_str());
  ASSERT_NE(m, nullptr);
  HBRUSH after = CreateSolidBrush(RGB(1, 2, 3));
  if (counted != 0) {
    EXPECT_EQ(GetGuiResources(self, GR_GDIOBJECTS), counted + 3);  // its two brushes and ours
  } else {
    ASSERT_EQ(plugin_brushes_between(before, after), 2) << "the two brushes are found while loaded";
  }
  ASSERT_TRUE(FreeLibrary(m));
  EXPECT_EQ(GetModuleHandleW(copy.c_str()), nullptr) << "the library is gone";
  if (counted != 0) {
    EXPECT_EQ(GetGuiResources(self, GR_GDIOBJECTS), counted + 1);
  } else {
    EXPECT_EQ(plugin_brushes_between(before, after), 0) << "brushes outlived the library";
  }
  DeleteObject(before);
  DeleteObject(after);
  for (HBRUSH b : filler) DeleteObject(b);
  DeleteFileW(copy.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--plain") == 0) wt::g_plain_process = true;
  }
  // Plain mode for the --plain run: a screen reader is reported. Any other
  // run makes sure none is (a setting left behind would turn plain mode on).
  SystemParametersInfoW(SPI_SETSCREENREADER, wt::g_plain_process ? TRUE : FALSE, nullptr, 0);
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  LoadLibraryW(L"riched20.dll");
  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  if (wt::g_plain_process) {
    // Wine keeps the setting for the whole session: give it back.
    SystemParametersInfoW(SPI_SETSCREENREADER, FALSE, nullptr, 0);
  }
  return rc;
}
