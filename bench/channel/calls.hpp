#pragma once
// The page side of the channel benchmark: 10,000 calls one at a time, then
// 10,000 in flight at once, after a warm-up. `call` is a JS expression that
// makes one call and yields its promise.
#include <string>

namespace plinkard::bench {

inline std::string channel_calls(const std::string& call) {
  return "const call = () => " + call +
         ";\n"
         "const N = 10000;\n"
         "for (let i = 0; i < 500; i++) await call();\n"
         "let t = performance.now();\n"
         "for (let i = 0; i < N; i++) await call();\n"
         "const one = (performance.now() - t) * 1000 / N;\n"
         "t = performance.now();\n"
         "await Promise.all(Array.from({ length: N }, () => call()));\n"
         "const all = (performance.now() - t) * 1000 / N;\n"
         "return { one_us: one, inflight_us: all };";
}

}  // namespace plinkard::bench
