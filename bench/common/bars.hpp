#pragma once
// The floor page of the drawing benchmarks: a bare page drawing 64 bars a frame
// on a canvas of the given size at a frame ceiling, counting its painted frames
// in window.paints.
#include <string>

namespace plinkard::bench {

// An experiment beside the bars: the canvas where the main window's home visualizer sits and a 200 x 120 box
// of ten thin wave lines where its sidebar strip sits, each line's opacity stepped 8 times a second, in display
// frames without a canvas paint ("between") or in the canvas's own frames ("with"). What a small repaint of
// that kind costs a bare page, beside the same page without the box.
inline std::string strip_box(const std::string& when) {
  std::string lines;
  for (int i = 0; i < 10; ++i) {
    const std::string y = std::to_string(24 + i * 8), up = std::to_string(12 + i * 8),
                      down = std::to_string(36 + i * 8);
    lines += "<path style='--i:" + std::to_string(i) + "' d='M0 " + y + " C50 " + up + " 70 " + down + " 100 " + y +
             " S150 " + up + " 200 " + y + "'/>";
  }
  return "<style>#c{position:absolute;left:711px;top:492px}#box{position:absolute;left:18px;top:501px}"
         "#box path{fill:none;stroke:#5bc;stroke-width:1.2;stroke-opacity:var(--pulse,.44)}</style>"
         "<svg id=box viewBox='0 0 200 120' width=200 height=120>" +
         lines + "</svg><script>const lines=[...document.querySelectorAll('#box path')],with_='" + when +
         "'==='with';"
         "function pulse(){const t=performance.now();lines.forEach((l,i)=>l.style.setProperty('--pulse',"
         "(0.54+0.26*Math.sin((t+710*i)/510)).toFixed(3)));}"
         "function step(){if(window.drewNow===with_)pulse();else requestAnimationFrame(step);}"
         "setInterval(()=>requestAnimationFrame(step),125);</script>";
}

inline std::string bars_page(int w, int h, int fps, const std::string& strip = "") {
  // With the box, each frame says whether it painted the canvas.
  const std::string frame_start = strip.empty() ? "" : "window.drewNow=false;";
  const std::string painted = strip.empty() ? "" : "window.drewNow=true;";
  return "<!doctype html><html><body style='margin:0;background:#0e1015'>" +
         (strip.empty() ? std::string() : strip_box(strip)) + "<canvas id=c style='width:" + std::to_string(w) +
         "px;height:" + std::to_string(h) +
         "px;display:block'></canvas><script>"
         "const c=document.getElementById('c');c.width=" +
         std::to_string(w) + ";c.height=" + std::to_string(h) +
         ";"
         "const g=c.getContext('2d');window.paints=0;const every=1000/" +
         std::to_string(fps) +
         ";let due=0;"
         "function tick(now){requestAnimationFrame(tick);" +
         frame_start + "if(due&&now-due>every)due=now;if(now+0.25<due)return;due=(due||now)+every;" + painted +
         "g.clearRect(0,0,c.width,c.height);g.fillStyle='#ffb878';const pitch=c.width/64;"
         "for(let i=0;i<64;i++){const "
         "v=0.5+0.5*Math.sin(now/300+i/5);g.fillRect(i*pitch,c.height*(1-v),pitch*0.7,c.height*v);}"
         "window.paints++;}"
         "requestAnimationFrame(tick);</script></body></html>";
}

}  // namespace plinkard::bench
