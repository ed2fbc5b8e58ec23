// A WebGL2 context for tests that answers every call: objects are made, shaders compile, nothing is lost.
export function answeringGl(own: Record<string, unknown> = {}): unknown {
  return new Proxy({}, {
    get(_t, key: string) {
      if (key in own) return own[key];
      if (key === "NO_ERROR") return 0;
      if (/^[A-Z_0-9]+$/.test(key)) return 1;
      if (key.startsWith("create")) return () => ({ key });
      if (key === "getShaderParameter" || key === "getProgramParameter") return () => true;
      if (key === "getError") return () => 0;
      if (key === "isContextLost") return () => false;
      if (key === "getUniformLocation") return () => ({});
      return () => undefined;
    },
  });
}
