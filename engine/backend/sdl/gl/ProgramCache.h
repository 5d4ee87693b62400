#pragma once
#include <string>

#include "engine/backend/sdl/gl/Gl.h"

namespace eng::gl {

// Linked programs kept as the driver's own binaries in a folder of the user's cache, so that
// a later start links each program from its binary instead of compiling its sources. Mesa's
// first compile in a run builds all of GLSL's built-in functions (about 10 ms, and 6 MB kept
// for the whole run) even when its own shader cache already knows the shader; loading a
// binary compiles nothing. A binary the driver refuses (another driver, a damaged file) is
// compiled again from the sources and replaced.
class ProgramCache {
 public:
  struct Counts {
    int loaded = 0;  // programs linked from a stored binary
    int stored = 0;  // binaries written after a compile
  };
  // The folder for this run's binaries ("" keeps none). Needs a current context: the driver's
  // name and version go into every key.
  static void configure(const std::string& folder);
  // A linked program from the binary stored for these sources, or 0.
  static GLuint load(const std::string& vertex, const std::string& fragment);
  // Before linking a program that is to be stored: lets the driver keep its binary.
  static void prepare(GLuint program);
  // Stores the binary of a freshly linked program.
  static void store(GLuint program, const std::string& vertex, const std::string& fragment);
  static Counts counts();
};

}  // namespace eng::gl
