// Small float RGBA canvas for the picture generators: straight colours in sRGB,
// "over" compositing, and PNG output through stb_image_write.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velnor::tools {

struct Vec2 {
  float x = 0, y = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB -> colour
Rgba hex(unsigned rgb, float alpha = 1.0f);
Rgba mix(Rgba a, Rgba b, float t);
// Multiplies the colour towards black (f < 1) or white (f > 1), keeping hue.
Rgba shade(Rgba c, float f);
Rgba withAlpha(Rgba c, float a);

class Canvas {
 public:
  Canvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  // One unit is the canvas height; x runs from 0 to width/height.
  float pixel() const { return 1.0f / static_cast<float>(height_); }

  Rgba get(int x, int y) const;
  void set(int x, int y, Rgba c);
  // Paints c over the pixel with the given coverage (0..1).
  void blend(int x, int y, Rgba c, float coverage);

  // Paints a shape given by its signed distance (negative inside, in units),
  // anti-aliased over one pixel. paint gives the colour at each point.
  void fill(const std::function<float(Vec2)>& sdf,
            const std::function<Rgba(Vec2)>& paint);
  void fill(const std::function<float(Vec2)>& sdf, Rgba colour);
  // Soft shadow: the shape offset and blurred over `softness` units.
  void shadow(const std::function<float(Vec2)>& sdf, Vec2 offset, float softness,
              Rgba colour);
  // Replaces every pixel by the average of n x n samples of fn.
  void render(const std::function<Rgba(Vec2)>& fn, int n = 4);

  // Box-filtered copy at another size (used for the small preview sprites).
  Canvas downscaled(int width, int height) const;

  bool savePng(const std::string& path) const;

 private:
  int width_, height_;
  std::vector<Rgba> px_;
};

}  // namespace velnor::tools
