// Sound cues as WAV files and the music loop as Ogg Vorbis (the game streams it), with a
// manifest.
// The game picks a cue by a text contained in the clip name, so before writing
// anything this checks that every cue text names exactly one clip and that
// the music's name holds no cue text at all.
//
// usage: make_sounds <asset dir> <cue text list>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lib/Manifest.h"
#include "lib/OggFile.h"
#include "lib/WavFile.h"
#include "sounds/Cues.h"
#include "sounds/Music.h"

using namespace velnor::tools;

namespace {

const char* const kMusicClip = "muzik_dongu";

bool namesMatchCueTexts(const std::vector<std::string>& texts, const std::vector<CueClip>& cues) {
  bool ok = true;
  for (const std::string& text : texts) {
    int hits = 0;
    for (const CueClip& c : cues) hits += c.name.find(text) != std::string::npos;
    if (hits != 1) {
      std::fprintf(stderr, "cue text \"%s\" is contained in %d clip names (must be 1)\n", text.c_str(), hits);
      ok = false;
    }
    if (std::string(kMusicClip).find(text) != std::string::npos) {
      std::fprintf(stderr, "the music clip name contains the cue text \"%s\"\n", text.c_str());
      ok = false;
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <asset dir> <cue text list>\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> texts = readLines(argv[2]);
  if (texts.empty()) {
    std::fprintf(stderr, "no cue texts in %s\n", argv[2]);
    return 1;
  }
  const std::vector<CueClip> cues = makeCues();
  if (!namesMatchCueTexts(texts, cues)) return 1;

  const std::string dir = std::string(argv[1]) + "/sounds";
  if (!ensureDir(dir)) {
    std::fprintf(stderr, "cannot create %s\n", dir.c_str());
    return 1;
  }
  std::vector<std::string> names;
  for (const CueClip& c : cues) {
    const std::string file = c.name + ".wav";
    if (!writeWav(dir + "/" + file, c.samples)) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
    names.push_back(file);
  }
  const synth::Buffer music = makeMusicLoop();
  const std::string musicFile = std::string(kMusicClip) + ".ogg";
  if (!writeOgg(dir + "/" + musicFile, music)) {
    std::fprintf(stderr, "cannot write %s\n", musicFile.c_str());
    return 1;
  }
  names.push_back(musicFile);
  if (!writeManifest(dir, names)) {
    std::fprintf(stderr, "cannot write the sound manifest\n");
    return 1;
  }
  std::printf("sounds: %zu cues and a %.1f s music loop\n", cues.size(),
              static_cast<double>(music.size()) / synth::kRate);
  return 0;
}
