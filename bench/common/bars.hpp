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

// The same 64 bars drawn with WebGL2 (one solid-coloured triangle list a frame, in a context made as the
// program's painters make theirs): the engine's own price for a GL canvas frame, beside the 2D one.
inline std::string gl_bars(const std::string& w, const std::string& h) {
  return "const g=c.getContext('webgl2',{alpha:true,premultipliedAlpha:true,antialias:false,depth:false,"
         "stencil:false,preserveDrawingBuffer:false,powerPreference:'low-power'});"
         "const sh=(t,src)=>{const s=g.createShader(t);g.shaderSource(s,src);g.compileShader(s);return s;};"
         "const p=g.createProgram();"
         "g.attachShader(p,sh(g.VERTEX_SHADER,'#version 300 es\\nlayout(location=0) in vec2 a;"
         "void main(){gl_Position=vec4(a,0.0,1.0);}'));"
         "g.attachShader(p,sh(g.FRAGMENT_SHADER,'#version 300 es\\nprecision mediump float;out vec4 o;"
         "void main(){o=vec4(1.0,0.722,0.471,1.0);}'));"
         "g.linkProgram(p);g.useProgram(p);const quads=new Float32Array(64*12);const buf=g.createBuffer();"
         "g.bindBuffer(g.ARRAY_BUFFER,buf);g.bufferData(g.ARRAY_BUFFER,quads.byteLength,g.DYNAMIC_DRAW);"
         "g.enableVertexAttribArray(0);g.vertexAttribPointer(0,2,g.FLOAT,false,0,0);g.viewport(0,0," +
         w + "," + h +
         ");g.clearColor(0,0,0,0);"
         "const draw=(now)=>{g.clear(g.COLOR_BUFFER_BIT);for(let i=0;i<64;i++){"
         "const v=0.5+0.5*Math.sin(now/300+i/5),x0=i/32-1,x1=x0+0.7/32,y1=2*v-1,o=i*12;"
         "quads.set([x0,-1,x1,-1,x0,y1,x0,y1,x1,-1,x1,y1],o);}"
         "g.bufferSubData(g.ARRAY_BUFFER,0,quads);g.drawArrays(g.TRIANGLES,0,64*6);};";
}

// `with`: "2d" (the canvas the floors draw on) or "gl" (gl_bars).
inline std::string bars_page(int w, int h, int fps, const std::string& strip = "", const std::string& with = "2d") {
  // With the box, each frame says whether it painted the canvas.
  const std::string frame_start = strip.empty() ? "" : "window.drewNow=false;";
  const std::string painted = strip.empty() ? "" : "window.drewNow=true;";
  const std::string draw =
      with == "gl" ? gl_bars(std::to_string(w), std::to_string(h))
                   : "const g=c.getContext('2d');const draw=(now)=>{"
                     "g.clearRect(0,0,c.width,c.height);g.fillStyle='#ffb878';const pitch=c.width/64;"
                     "for(let i=0;i<64;i++){const "
                     "v=0.5+0.5*Math.sin(now/300+i/5);g.fillRect(i*pitch,c.height*(1-v),pitch*0.7,c.height*v);}};";
  return "<!doctype html><html><body style='margin:0;background:#0e1015'>" +
         (strip.empty() ? std::string() : strip_box(strip)) + "<canvas id=c style='width:" + std::to_string(w) +
         "px;height:" + std::to_string(h) +
         "px;display:block'></canvas><script>"
         "const c=document.getElementById('c');c.width=" +
         std::to_string(w) + ";c.height=" + std::to_string(h) + ";" + draw + "window.paints=0;const every=1000/" +
         std::to_string(fps) +
         ";let due=0;"
         "function tick(now){requestAnimationFrame(tick);" +
         frame_start + "if(due&&now-due>every)due=now;if(now+0.25<due)return;due=(due||now)+every;" + painted +
         "draw(now);window.paints++;}"
         "requestAnimationFrame(tick);</script></body></html>";
}

}  // namespace plinkard::bench
