import { describe, expect, it } from "vitest";
import { GpuKeeper } from "./gpu";
import { GpuPainter } from "./webgl";

function fakeGl(opts: { fail?: string; compile?: boolean; log?: string; link?: boolean; lost?: boolean } = {}) {
  const deleted: string[] = [];
  let n = 0;
  const make = (kind: string) => () => (opts.fail === kind ? null : { kind, id: (n += 1) });
  const del = (v: { kind: string; id: number }) => deleted.push(`${v.kind}${v.id}`);
  const gl = {
    COMPILE_STATUS: 1, LINK_STATUS: 2,
    createBuffer: make("buffer"), createTexture: make("texture"), createFramebuffer: make("framebuffer"),
    createVertexArray: make("vao"), createProgram: make("program"), createShader: make("shader"),
    shaderSource: () => undefined, compileShader: () => undefined, attachShader: () => undefined, linkProgram: () => undefined,
    getShaderParameter: () => opts.compile ?? true, getShaderInfoLog: () => opts.log ?? "",
    getProgramParameter: () => opts.link ?? true,
    deleteBuffer: del, deleteTexture: del, deleteFramebuffer: del, deleteVertexArray: del, deleteProgram: del, deleteShader: del,
    isContextLost: () => opts.lost ?? false,
  };
  return { gl: gl as never, deleted };
}

describe("GPU keeper", () => {
  it.each([
    ["buffer", "buffer", "Buffer allocation failed"],
    ["texture", "texture", "Texture allocation failed"],
    ["framebuffer", "framebuffer", "Framebuffer allocation failed"],
    ["vao", "vertexArray", "Vertex array allocation failed"],
  ] as const)("a failed %s allocation is named", (kind, method, message) => {
    const k = new GpuKeeper(fakeGl({ fail: kind }).gl);
    expect(() => k[method]()).toThrow(message);
  });
  it.each([
    [{ fail: "shader" }, "Shader allocation failed"],
    [{ compile: false, log: "0:1: syntax error" }, "0:1: syntax error"],
    [{ compile: false }, "Shader compilation failed"],
  ])("shader failures: %j", (opts, message) => {
    expect(() => new GpuKeeper(fakeGl(opts).gl).shader(1, "x")).toThrow(message);
  });
  it("program failures", () => {
    const k = new GpuKeeper(fakeGl({ link: false }).gl);
    const s = k.shader(1, "x");
    expect(() => k.program(s, s)).toThrow("Shader link failed");
    expect(() => new GpuKeeper(fakeGl({ fail: "program" }).gl).program(s, s)).toThrow("Program allocation failed");
  });
  it("disposes newest first, once, and nothing on a lost context", () => {
    const { gl, deleted } = fakeGl();
    const k = new GpuKeeper(gl);
    k.buffer(); k.texture(); k.vertexArray();
    k.dispose();
    expect(deleted).toEqual(["vao3", "texture2", "buffer1"]);
    k.dispose();
    expect(deleted).toHaveLength(3);
    const lost = fakeGl({ lost: true });
    const l = new GpuKeeper(lost.gl);
    l.buffer();
    l.dispose();
    expect(lost.deleted).toEqual([]);
  });
});

describe("GPU painter frame", () => {
  class Probe extends GpuPainter<{ keeper: GpuKeeper }> {
    static failNext = false;
    protected build(_gl: WebGL2RenderingContext, keeper: GpuKeeper) {
      keeper.buffer();
      keeper.texture();
      if (Probe.failNext) throw new Error("Texture allocation failed");
      return { keeper };
    }
    get ready() { return this.built !== null; }
  }
  const canvasOf = (gl: unknown) => ({ getContext: () => gl }) as unknown as HTMLCanvasElement;

  it("refuses a canvas without WebGL2", () => {
    expect(() => new Probe(canvasOf(null))).toThrow("WebGL2 unavailable");
  });
  it("a failed build deletes what it made and throws; a lost context is dropped, then built again", () => {
    const { gl, deleted } = fakeGl();
    const p = new Probe(canvasOf(gl));
    expect(p.ready).toBe(true);
    p.drop();
    expect(p.ready).toBe(false);
    expect(deleted).toEqual([]);
    Probe.failNext = true;
    expect(() => p.rebuild()).toThrow("Texture allocation failed");
    Probe.failNext = false;
    expect(deleted).toEqual(["texture4", "buffer3"]);
    expect(p.ready).toBe(false);
    p.rebuild();
    p.dispose();
    expect(deleted).toEqual(["texture4", "buffer3", "texture6", "buffer5"]);
    expect(p.ready).toBe(false);
  });
});
