// A small X client for the end-to-end test: lists a program's windows as the X
// server sees them, and asks a window to close the way a window manager does
// (WM_DELETE_WINDOW), which is what a user's close button or Alt+F4 sends.
//   e2e_xwin top <class>        viewable windows of that class directly on the root
//   e2e_xwin embedded <class>   viewable windows of that class inside another program's window (a tray host)
//   e2e_xwin close <window id>
// Listed lines: "<id> <x> <y> <width> <height> <title>" (root coordinates).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

Display* dpy = nullptr;

bool has_class(Window w, const char* wanted) {
  XClassHint hint{};
  if (!XGetClassHint(dpy, w, &hint)) return false;
  bool match = hint.res_name && std::strcmp(hint.res_name, wanted) == 0;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return match;
}

void print(Window w) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable) return;
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  char* name = nullptr;
  XFetchName(dpy, w, &name);
  std::printf("0x%lx %d %d %d %d %s\n", w, x, y, a.width, a.height, name ? name : "");
  if (name) XFree(name);
}

void walk(Window w, const char* wanted, bool inside_other) {
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, w, &root, &parent, &kids, &n)) return;
  for (unsigned i = 0; i < n; ++i) {
    if (inside_other && has_class(kids[i], wanted)) print(kids[i]);
    walk(kids[i], wanted, inside_other);
  }
  if (kids) XFree(kids);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return std::fprintf(stderr, "usage: e2e_xwin top|embedded <class> | close <id>\n"), 2;
  dpy = XOpenDisplay(nullptr);
  if (!dpy) return std::fprintf(stderr, "e2e_xwin: no display\n"), 1;
  std::string cmd = argv[1];
  Window root = DefaultRootWindow(dpy);
  if (cmd == "close") {
    Window w = std::strtoul(argv[2], nullptr, 0);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    Status ok = XSendEvent(dpy, w, False, NoEventMask, &ev);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return ok ? 0 : 1;
  }
  Window r, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, root, &r, &parent, &kids, &n)) return 1;
  for (unsigned i = 0; i < n; ++i) {
    bool ours = has_class(kids[i], argv[2]);
    if (cmd == "top" && ours) print(kids[i]);
    // A tray host's panel holds the icons of other programs.
    if (cmd == "embedded" && !ours) walk(kids[i], argv[2], true);
  }
  if (kids) XFree(kids);
  XCloseDisplay(dpy);
  return 0;
}
