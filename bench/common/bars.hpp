#pragma once
// The floor page of the drawing benchmarks: a bare page drawing 64 bars a frame
// on a canvas of the given size at a frame ceiling, counting its painted frames
// in window.paints.
#include <string>

namespace plinkard::bench {

inline std::string bars_page(int w, int h, int fps) {
  return "<!doctype html><html><body style='margin:0;background:#0e1015'><canvas id=c style='width:" +
         std::to_string(w) + "px;height:" + std::to_string(h) +
         "px;display:block'></canvas><script>"
         "const c=document.getElementById('c');c.width=" +
         std::to_string(w) + ";c.height=" + std::to_string(h) +
         ";"
         "const g=c.getContext('2d');window.paints=0;const every=1000/" +
         std::to_string(fps) +
         ";let due=0;"
         "function tick(now){requestAnimationFrame(tick);"
         "if(due&&now-due>every)due=now;if(now+0.25<due)return;due=(due||now)+every;"
         "g.clearRect(0,0,c.width,c.height);g.fillStyle='#ffb878';const pitch=c.width/64;"
         "for(let i=0;i<64;i++){const "
         "v=0.5+0.5*Math.sin(now/300+i/5);g.fillRect(i*pitch,c.height*(1-v),pitch*0.7,c.height*v);}"
         "window.paints++;}"
         "requestAnimationFrame(tick);</script></body></html>";
}

}  // namespace plinkard::bench
