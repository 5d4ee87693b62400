// Box textures (128x128) and their preview sprites (64x64, same look, same order).
// Each box differs in colour and in pattern, so players who cannot tell the
// colours apart still tell the boxes apart; a bevel makes them read as blocks.
//
// usage: make_box_art <asset dir>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/BoxArt.h"
#include "lib/Canvas.h"
#include "lib/Manifest.h"

using namespace velnor::tools;

namespace {

constexpr int kTextureSize = 128;
constexpr int kSpriteSize = 64;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <asset dir>\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  const std::string texDir = root + "/textures/kutu", spriteDir = root + "/sprites/kutu";
  if (!ensureDir(texDir) || !ensureDir(spriteDir)) {
    std::fprintf(stderr, "cannot create %s or %s\n", texDir.c_str(), spriteDir.c_str());
    return 1;
  }
  std::vector<std::string> names;
  for (int k = 0; k < boxStyleCount(); ++k) {
    Canvas tex(kTextureSize, kTextureSize);
    tex.render([k](Vec2 p) { return boxColour(k, p); }, 4);
    // The sprite is the texture scaled down, so the preview matches the box exactly.
    const Canvas sprite = tex.downscaled(kSpriteSize, kSpriteSize);
    const std::string name = "kutu_" + std::to_string(k) + ".png";
    if (!tex.savePng(texDir + "/" + name) || !sprite.savePng(spriteDir + "/" + name)) {
      std::fprintf(stderr, "cannot write %s\n", name.c_str());
      return 1;
    }
    names.push_back(name);
  }
  if (!writeManifest(texDir, names) || !writeManifest(spriteDir, names)) {
    std::fprintf(stderr, "cannot write the box manifests\n");
    return 1;
  }
  std::printf("box art: %zu textures and sprites\n", names.size());
  return 0;
}
