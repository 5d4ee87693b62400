/*
 * Encodes mono float samples to Ogg Vorbis with libvorbisenc and decodes such files back through
 * libvorbisfile. When writing, samples pass through the analysis state into blocks, blocks into
 * packets and packets into Ogg pages, which go to disk as they fill. Reading pulls 16-bit PCM
 * until the stream ends and keeps one channel as floats.
 */
#include "lib/OggFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

namespace velnor::tools {

namespace {

// Without flush only pages that libogg considers full come out; with flush a partly filled page is
// forced out too. The result is the state of the file stream, so an earlier write error also gives
// false.
bool writePages(std::ofstream& o, ogg_stream_state& os, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
    o.write(reinterpret_cast<const char*>(page.header), page.header_len);
    o.write(reinterpret_cast<const char*>(page.body), page.body_len);
  }
  return static_cast<bool>(o);
}

}  // namespace

bool writeOgg(const std::string& path, const synth::Buffer& samples, float quality) {
  std::ofstream o(path, std::ios::binary | std::ios::trunc);
  if (!o) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, synth::kRate, quality) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);  // a fixed serial: the same samples make the same file

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // Flushing here makes the audio start on a fresh page, as the Vorbis mapping for Ogg requires.
  bool ok = writePages(o, os, true);

  const size_t chunk = 4096;
  for (size_t at = 0; ok; at += chunk) {
    // 10000 samples give chunks of 4096, 4096 and 1808, then 0, which ends the stream and drains
    // the last blocks.
    const size_t n = at < samples.size() ? std::min(chunk, samples.size() - at) : 0;
    if (n) {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) buf[0][i] = std::clamp(samples[at + i], -1.0f, 1.0f);
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(n));  // 0: the end of the stream
    ogg_packet packet;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        ok = ok && writePages(o, os, false);
      }
    }
    if (!n) break;
  }
  ok = ok && writePages(o, os, true);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return ok;
}

bool readOgg(const std::string& path, WavData& out, std::string& err) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    err = "cannot open " + path;
    return false;
  }
  OggVorbis_File vf;
  if (ov_open_callbacks(f, &vf, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
    // A failed open leaves f with the caller, so it is closed here.
    std::fclose(f);
    err = path + " is not Ogg Vorbis";
    return false;
  }
  const vorbis_info* vi = ov_info(&vf, -1);
  out = WavData{};
  out.format = 1;
  out.bits = 16;
  out.rate = static_cast<int>(vi->rate);
  out.channels = vi->channels;
  short pcm[4096];
  int section = 0;
  for (;;) {
    const long got = ov_read(&vf, reinterpret_cast<char*>(pcm), sizeof pcm, 0, 2, 1, &section);
    if (got == 0) break;
    if (got < 0) {
      ov_clear(&vf);
      err = path + " is damaged";
      return false;
    }
    // got counts bytes over all channels: 8192 bytes of stereo are 2048 frames.
    const long frames = got / 2 / out.channels;
    for (long i = 0; i < frames; ++i) out.first.push_back(static_cast<float>(pcm[i * out.channels]) / 32768.0f);
  }
  ov_clear(&vf);  // closes f
  return true;
}

}  // namespace velnor::tools
