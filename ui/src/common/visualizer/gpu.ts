// Keeps every WebGL object a painter makes, so dispose() can delete them all.
type Gl = Pick<WebGL2RenderingContext,
  "createBuffer" | "createTexture" | "createFramebuffer" | "createVertexArray" | "createProgram" | "createShader"
  | "shaderSource" | "compileShader" | "getShaderParameter" | "getShaderInfoLog" | "attachShader" | "linkProgram"
  | "getProgramParameter" | "deleteBuffer" | "deleteTexture" | "deleteFramebuffer" | "deleteVertexArray"
  | "deleteProgram" | "deleteShader" | "isContextLost" | "COMPILE_STATUS" | "LINK_STATUS">;

type Kind = "Buffer" | "Texture" | "Framebuffer" | "Vertex array" | "Program" | "Shader";

export class GpuKeeper {
  private readonly made: Array<{ kind: Kind; value: unknown }> = [];
  constructor(private readonly gl: Gl) {}

  private keep<T>(kind: Kind, value: T | null): T {
    if (!value) throw new Error(`${kind} allocation failed`);
    this.made.push({ kind, value });
    return value;
  }

  buffer(): WebGLBuffer { return this.keep("Buffer", this.gl.createBuffer()); }
  texture(): WebGLTexture { return this.keep("Texture", this.gl.createTexture()); }
  framebuffer(): WebGLFramebuffer { return this.keep("Framebuffer", this.gl.createFramebuffer()); }
  vertexArray(): WebGLVertexArrayObject { return this.keep("Vertex array", this.gl.createVertexArray()); }

  shader(type: number, source: string): WebGLShader {
    const shader = this.keep("Shader", this.gl.createShader(type));
    this.gl.shaderSource(shader, source);
    this.gl.compileShader(shader);
    if (!this.gl.getShaderParameter(shader, this.gl.COMPILE_STATUS)) throw new Error(this.gl.getShaderInfoLog(shader) || "Shader compilation failed");
    return shader;
  }

  program(vertex: WebGLShader, fragment: WebGLShader): WebGLProgram {
    const program = this.keep("Program", this.gl.createProgram());
    this.gl.attachShader(program, vertex);
    this.gl.attachShader(program, fragment);
    this.gl.linkProgram(program);
    if (!this.gl.getProgramParameter(program, this.gl.LINK_STATUS)) throw new Error("Shader link failed");
    return program;
  }

  /** Deletes everything, newest first; a lost context has already dropped them. */
  dispose(): void {
    const list = this.made.splice(0).reverse();
    if (this.gl.isContextLost()) return;
    const gl = this.gl;
    for (const { kind, value } of list) {
      if (kind === "Buffer") gl.deleteBuffer(value as WebGLBuffer);
      else if (kind === "Texture") gl.deleteTexture(value as WebGLTexture);
      else if (kind === "Framebuffer") gl.deleteFramebuffer(value as WebGLFramebuffer);
      else if (kind === "Vertex array") gl.deleteVertexArray(value as WebGLVertexArrayObject);
      else if (kind === "Program") gl.deleteProgram(value as WebGLProgram);
      else gl.deleteShader(value as WebGLShader);
    }
  }
}
