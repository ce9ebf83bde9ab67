#pragma once
// Small owners of OpenGL objects for the renderer: a linked program with its uniform locations, and a
// stream of vertices redrawn every frame. Every call needs the window's context current.
#include <epoxy/gl.h>

#include <map>
#include <string>
#include <vector>

#include "engine/math/math.hpp"

namespace eng::gl {

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // False, with the compiler's or linker's log in `error`, when the sources do not build.
  bool build(const char* vertexSource, const char* fragmentSource, std::string* error);
  void use() const { glUseProgram(id_); }
  GLuint id() const { return id_; }
  // -1 for a uniform the program does not use (GL ignores writes to -1).
  GLint at(const char* name);

  void set(const char* name, int v) { glUniform1i(at(name), v); }
  void set(const char* name, float v) { glUniform1f(at(name), v); }
  void set(const char* name, const Vec2& v) { glUniform2f(at(name), v.x, v.y); }
  void set(const char* name, const Vec3& v) { glUniform3f(at(name), v.x, v.y, v.z); }
  void set(const char* name, const Vec4& v) { glUniform4f(at(name), v.x, v.y, v.z, v.w); }
  void set(const char* name, const Color& c) { glUniform4f(at(name), c.r, c.g, c.b, c.a); }
  void set(const char* name, const Mat3& m);
  void set(const char* name, const Mat4& m);

 private:
  GLuint id_ = 0;
  std::map<std::string, GLint, std::less<>> locations_;
};

// One attribute of a vertex layout: location, float count and byte offset.
struct Attribute {
  GLuint location;
  GLint components;
  std::size_t offset;
};

// A vertex array with one buffer, refilled for each draw.
class Stream {
 public:
  Stream() = default;
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  void init(GLsizei stride, const std::vector<Attribute>& attributes);
  // Uploads `bytes` and draws `count` vertices as `mode`.
  void draw(GLenum mode, const void* data, std::size_t bytes, GLsizei count);

 private:
  GLuint vao_ = 0, vbo_ = 0;
};

// A texture made from 8-bit RGBA or single-channel pixels, rows bottom first.
GLuint makeTexture(int width, int height, GLenum format, const void* pixels, bool linear, bool repeat,
                   bool mipmaps);

}  // namespace eng::gl
