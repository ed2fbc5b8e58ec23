/*
 * Measures what a room of the main page costs the web process under each of a list of named
 * JavaScript variants. Every variant starts from a reloaded page, which drops what the previous
 * script changed in the document; its own script then runs and the page is watched for four
 * seconds. CPU readings, per-thread snapshots and a paint counter bracket that span. Their
 * differences are printed per variant, while the environment picks the room and whether playback
 * is started.
 */
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
// scratch probe: idle web CPU on home with parts switched off
#include "../common/measure.hpp"
#include "../common/shell.hpp"
#include "stages.hpp"
#include <fstream>
#include <map>
// Sums CPU milliseconds by thread name over the web processes, so threads sharing a name add up to
// one figure. The totals run from each thread's start; only the difference of two snapshots
// describes a span.
static std::map<std::string,double> threads() {
  std::map<std::string,double> out;
  for (auto& row : plinkard::bench::process_tree(getpid())) {
    // rfind at position 0 returns 0 only for a matching prefix, so other processes are skipped.
    // The name is cut short because Linux keeps 15 characters of it.
    if (row.name.rfind("WebKitWebProces",0)) continue;
    std::string dir = "/proc/" + std::to_string(row.pid) + "/task";
    if (DIR* d = opendir(dir.c_str())) { while (dirent* e = readdir(d)) { if (e->d_name[0]=='.') continue;
      std::ifstream st(dir + "/" + e->d_name + "/stat"); std::string line; std::getline(st, line);
      // A thread name may itself hold spaces or brackets, so it runs from the first opening
      // bracket to the last closing one.
      auto o=line.find('('), c=line.rfind(')'); if(o==std::string::npos) continue; std::string name=line.substr(o+1,c-o-1);
      // Fields are counted from the state letter after the name, which puts user and system ticks
      // at 11 and 12. At 100 ticks a second, 25 and 5 ticks make 300 ms.
      std::istringstream rest(line.substr(c+2)); std::vector<std::string> f; for(std::string x; f.size()<13 && rest>>x;) f.push_back(x);
      if (f.size()<13) continue; out[name] += (atof(f[11].c_str())+atof(f[12].c_str()))*1000.0/sysconf(_SC_CLK_TCK); } closedir(d); }
  }
  return out;
}
using namespace plinkard;
int main(int argc, char** argv) {
  return bench::run_program(argc, argv, [](fw::AppHandle& app) {
    auto main = app.get_window("main");
    if (!main || !bench::main_page_loaded(*main)) return 1;
    std::ifstream in("/tmp/probe/variants.txt");
    std::string line;
    std::string room = getenv("PROBE_ROOM") ? getenv("PROBE_ROOM") : "home";
    bool play = getenv("PROBE_PLAY") != nullptr;
    while (std::getline(in, line)) {
      // The name comes before the tab and the script after it. Without a tab the whole line serves
      // as both.
      auto tab = line.find('\t');
      std::string name = line.substr(0, tab), js = line.substr(tab + 1);
      const bool home = room == "home";
      const std::string skin = home ? "modern" : room;
      (void)bench::page(*main, "localStorage.setItem('qrv2.skin.v1', '" + skin + "');"
                       "localStorage.setItem('qrv2.deck.shared." + skin + "', '" + (home ? "-1" : "0") + "');"
                       "localStorage.setItem('qrv2.home.visualizer.v1', 'true');"
                       "const u = new URL(location.href); u.searchParams.set('workspace', 'home');"
                       "setTimeout(() => location.replace(u.href), 0); return true;");
      // The page replaces itself from a timer after the script returns; the pause lets that begin
      // before the load check, which could otherwise see the old page.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      if (!bench::main_page_loaded(*main)) return 1;
      std::this_thread::sleep_for(std::chrono::seconds(3));
      if (play) (void)bench::page(*main, "const b = [...document.querySelectorAll('button')].find((x) => x.getAttribute('aria-label') === 'Play playback');"
                         "if (b) b.click(); return true;");
      // A script that fails is still measured, with its error added to the end of its PROBE line.
      auto r = bench::page(*main, js + "; return true;");
      std::this_thread::sleep_for(std::chrono::seconds(1));
      (void)bench::page(*main, bench::kPaintCounter);
      // Baselines for the four seconds. A thread name first seen in the later snapshot counts from
      // zero, and names other than llvmpipe are listed only above 40 ms, which is 10 ms per
      // second.
      double cpu0 = bench::web_cpu_ms(getpid()); auto th0 = threads();
      std::this_thread::sleep_for(std::chrono::seconds(4));
      auto frames = bench::page(*main, "return window.__benchPaints();");
      double cpu = bench::web_cpu_ms(getpid()) - cpu0;
      { auto th1 = threads(); std::string t; for (auto& [k,v] : th1) { double d = v - th0[k]; if (d > 40 && k.rfind("llvmpipe",0)) t += k + ":" + std::to_string(int(d/4)) + " "; } double lp=0; for (auto& [k,v] : th1) if (!k.rfind("llvmpipe",0)) lp += v - th0[k]; std::printf("THREADS llvmpipe:%d %s\n", int(lp/4), t.c_str()); }
      // A variant may define __probeReport to hand back figures of its own.
      auto rep = bench::page(*main, "return window.__probeReport ? window.__probeReport() : '';");
      if (rep) std::printf("REPORT %s\n", rep->dump().c_str());
      // Dividing by the four seconds gives per-second figures; fps is -1 when the counter returned
      // no number.
      std::printf("PROBE %-24s web_ms_per_s=%7.1f fps=%5.1f %s\n", name.c_str(), cpu / 4, frames && frames->is_number() ? frames->get<double>() / 4 : -1, r ? "" : r.error().c_str());
      std::fflush(stdout);
    }
    return 0;
  });
}
