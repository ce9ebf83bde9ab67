/*
 * Compiles and links shader pairs, feeds per-draw vertex data to GL and uploads textures. A
 * Program must build before its uniforms are looked up, and must be in use when they are set,
 * since the glUniform calls write to the current program. A Stream is given its layout once by
 * init, and each draw then replaces the whole buffer content. Both classes own their GL names and
 * delete them on destruction, while a texture name passes to the caller.
 */
#include "engine/present/gl_util.hpp"

namespace eng::gl {

namespace {

// Returns 0 on failure, with the shader already deleted, so the caller has only earlier shaders to
// release.
GLuint compile(GLenum type, const char* source, std::string* error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

bool Program::build(const char* vertexSource, const char* fragmentSource, std::string* error) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return false;
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // GL keeps an attached shader alive until its program goes, so both can be dropped here whether
  // or not the link succeeded.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    if (error) *error = std::string("link: ") + log;
    glDeleteProgram(id_);
    id_ = 0;
    return false;
  }
  return true;
}

GLint Program::at(const char* name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  const GLint loc = glGetUniformLocation(id_, name);
  // A missing uniform's -1 is stored too, so GL is asked once per name.
  locations_.emplace(name, loc);
  return loc;
}

void Program::set(const char* name, const Mat3& m) { glUniformMatrix3fv(at(name), 1, GL_FALSE, &m[0][0]); }
void Program::set(const char* name, const Mat4& m) { glUniformMatrix4fv(at(name), 1, GL_FALSE, &m[0][0]); }

Stream::~Stream() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void Stream::init(GLsizei stride, const std::vector<Attribute>& attributes) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  for (const Attribute& a : attributes) {
    glEnableVertexAttribArray(a.location);
    // The vertex array records the buffer bound at this moment, so vbo_ has to be bound first.
    glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(a.offset));
  }
  glBindVertexArray(0);
}

void Stream::draw(GLenum mode, const void* data, std::size_t bytes, GLsizei count) {
  if (count <= 0) return;
  glBindVertexArray(vao_);
  // The GL_ARRAY_BUFFER binding is not part of the vertex array's state, so it is bound again for
  // the upload.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // A fresh store each time: the driver need not wait for the previous draw to finish with the old one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
  glDrawArrays(mode, 0, count);
  glBindVertexArray(0);
}

GLuint makeTexture(int width, int height, GLenum format, const void* pixels, bool linear, bool repeat,
                   bool mipmaps) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // With GL's default alignment of 4, a single-channel row 5 pixels wide would be read as 8 bytes
  // and skew the image.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GLint internal = format == GL_RED ? GL_R8 : GL_RGBA8;
  glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  if (mipmaps) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
  } else {
    // GL's default minifying filter expects mipmaps; left in place, a texture with only level 0
    // would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  }
  return t;
}

}  // namespace eng::gl
