// Audio clips load only from existing files of the asked format; header fields give the length.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/media/AudioClipLoader.h"
#include "platform/media/AudioFileFormat.h"

namespace fs = std::filesystem;
using platform::media::AudioClipLoader;
using platform::media::AudioFileFormat;
using platform::media::AudioType;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the lowest `n` bytes of `v`, least significant first, and drops the rest. For example
// 44100 is 0xAC44, so with n = 4 it adds 44 AC 00 00.
void PutLe(Bytes& b, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i)
    b.push_back(std::uint8_t(v >> (8 * i)));
}
// Adds the characters alone, with no length and no closing zero, as chunk tags need.
void PutText(Bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
}

// PCM WAV: 16-bit, `channels`, `rate` Hz, `frames` sample frames.
Bytes Wav(int channels, int rate, int frames) {
  Bytes b;
  // A 16-bit sample takes two bytes, so a stereo frame takes 4; 44100 such frames make 176400
  // bytes of data.
  const int blockAlign = channels * 2;
  const int dataSize = frames * blockAlign;
  PutText(b, "RIFF");
  // The RIFF size leaves out the first 8 bytes of the file, so it is the 44-byte header less 8,
  // plus the data.
  PutLe(b, 36 + dataSize, 4);
  PutText(b, "WAVE");
  PutText(b, "fmt ");
  PutLe(b, 16, 4);
  // Format 1 is uncompressed PCM; the 16 above is the length of this chunk's body.
  PutLe(b, 1, 2);
  PutLe(b, channels, 2);
  PutLe(b, rate, 4);
  // Bytes per second, which turns the data size into a length: at 22050 Hz stereo this is 88200,
  // and 176400 / 88200 = 2.0 s.
  PutLe(b, rate * blockAlign, 4);
  PutLe(b, blockAlign, 2);
  PutLe(b, 16, 2);
  PutText(b, "data");
  PutLe(b, dataSize, 4);
  b.resize(b.size() + dataSize, 0);
  return b;
}

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz, stereo frames after an optional ID3v2 tag; `bytes`
// of audio in total.
Bytes Mp3(bool withId3, std::size_t audioBytes) {
  Bytes b;
  if (withId3) {
    PutText(b, "ID3");
    // A syncsafe number uses 7 bits of each byte, so 20 fits in the last one. It does not count
    // the 10-byte tag header, so the audio starts at byte 30.
    b.insert(b.end(), {4, 0, 0, 0, 0, 0, 20});  // version 4.0, no flags, syncsafe size 20
    b.resize(b.size() + 20, 0);
  }
  const std::size_t start = b.size();
  while (b.size() - start < audioBytes) {
    b.insert(b.end(), {0xFF, 0xFB, 0x90, 0x00});
    // A frame is 144 * 128000 / 44100 = 417 bytes without padding: the 4 header bytes and 413
    // more. The minimum cuts the last frame so that exactly `audioBytes` follow the tag; 32000
    // bytes are 76 whole frames and 308 bytes of another.
    b.resize(std::min(b.size() + 413, start + audioBytes), 0);
  }
  return b;
}

// Ogg page with the given granule position and payload.
void OggPage(Bytes& b, std::uint64_t granule, const Bytes& payload) {
  PutText(b, "OggS");
  b.push_back(0);
  b.push_back(0);
  PutLe(b, granule, 8);
  PutLe(b, 1, 4);  // serial
  PutLe(b, 0, 4);  // sequence
  PutLe(b, 0, 4);  // checksum (not checked)
  // One segment, whose length is the next byte. A value of 255 would mean that the packet goes on
  // in another segment, so payloads must stay shorter; those used here are 30 and 40 bytes.
  b.push_back(1);
  b.push_back(std::uint8_t(payload.size()));
  b.insert(b.end(), payload.begin(), payload.end());
}

Bytes Ogg(int channels, int rate, std::uint64_t totalSamples) {
  Bytes ident;
  PutText(ident, "\x01vorbis");
  PutLe(ident, 0, 4);
  ident.push_back(std::uint8_t(channels));
  PutLe(ident, rate, 4);
  // The fields so far take 16 bytes; zeros fill the bitrates, block sizes and framing byte up to
  // the 30 bytes of a Vorbis identification header.
  ident.resize(30, 0);
  Bytes b;
  OggPage(b, 0, ident);
  // The granule position counts samples from the start, so the length comes from the last page:
  // 144000 / 48000 = 3.0 s. This page stands at half the total, so a reader that stopped here
  // would report 1.5 s. The sevens are filler, not decodable audio.
  OggPage(b, totalSamples / 2, Bytes(40, 7));
  OggPage(b, totalSamples, Bytes(40, 7));
  return b;
}

class AudioClipLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the test's name, so tests of this fixture do not see each other's files.
    dir_ = fs::temp_directory_path() /
           ("vessa_audio_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const Bytes& bytes) {
    const fs::path p = dir_ / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before a loader opens it.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return p.string();
  }

  fs::path dir_;
};

TEST_F(AudioClipLoaderTest, LoadsEachFormatWithItsHeaderFields) {
  struct Case {
    std::string file;
    Bytes bytes;
    AudioType type;
    int channels;
    int frequency;
    double length;
  };
  const Case cases[] = {
      {"tone.wav", Wav(2, 22050, 44100), AudioType::WAV, 2, 22050, 2.0},
      {"guide.mp3", Mp3(true, 32000), AudioType::MPEG, 2, 44100, 2.0},  // 32000 B at 16000 B/s
      {"bare.mp3", Mp3(false, 16000), AudioType::MPEG, 2, 44100, 1.0},
      {"music.ogg", Ogg(1, 48000, 144000), AudioType::OGGVORBIS, 1, 48000, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Write(c.file, c.bytes);
    auto result = AudioClipLoader::Load(path, c.type);
    // Stops the test here on failure, because the lines below dereference the clip.
    ASSERT_TRUE(result.ok()) << "a well-formed file of the asked type must load: " << result.error;
    EXPECT_TRUE(result.error.empty());
    EXPECT_EQ(result.clip->type(), c.type);
    EXPECT_EQ(result.clip->path(), path);
    EXPECT_EQ(result.clip->name(), fs::path(c.file).stem().string());
    EXPECT_EQ(result.clip->channels(), c.channels);
    EXPECT_EQ(result.clip->frequency(), c.frequency);
    EXPECT_NEAR(result.clip->length(), c.length, 0.01) << "the clip length must follow from the header";

    // The same file is loaded again as a URL and without an asked type, so the format has to be
    // found from the file itself.
    auto any = AudioClipLoader::Load("file://" + path, AudioType::UNKNOWN);
    ASSERT_TRUE(any.ok()) << "a file:// URL with no asked type must load any known format: " << any.error;
    EXPECT_EQ(any.clip->type(), c.type);
  }
}

TEST_F(AudioClipLoaderTest, RefusesMissingWrongTypeAndMismatchedFiles) {
  const std::string wav = Write("tone.wav", Wav(1, 8000, 800));
  const std::string mp3 = Write("guide.mp3", Mp3(true, 4000));
  // Well-formed WAV data under the wrong extension. It is refused both with no asked type and when
  // asked for as WAV, so matching content alone is not enough: the name must agree too.
  const std::string wavNamedMp3 = Write("lying.mp3", Wav(1, 8000, 800));
  const std::string text = Write("notes.mp3", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
  const std::string empty = Write("empty.ogg", Bytes{});
  struct Case {
    const char* what;
    std::string path;
    AudioType type;
  };
  const Case cases[] = {
      {"missing file", (dir_ / "absent.mp3").string(), AudioType::MPEG},
      {"folder instead of a file", dir_.string(), AudioType::UNKNOWN},
      {"empty path", "", AudioType::MPEG},
      {"WAV asked as MPEG", wav, AudioType::MPEG},
      {"MPEG asked as Ogg", mp3, AudioType::OGGVORBIS},
      {"WAV data behind an .mp3 name", wavNamedMp3, AudioType::UNKNOWN},
      {"WAV data behind an .mp3 name asked as WAV", wavNamedMp3, AudioType::WAV},
      {"text behind an .mp3 name", text, AudioType::MPEG},
      {"empty file", empty, AudioType::OGGVORBIS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = AudioClipLoader::Load(c.path, c.type);
    EXPECT_FALSE(result.ok()) << "a load that cannot give the asked clip must fail";
    // A failure has to be complete: no clip left behind and a reason given, whichever row caused
    // it.
    EXPECT_EQ(result.clip, nullptr);
    EXPECT_FALSE(result.error.empty()) << "a failed load must say why";
  }
  EXPECT_NE(AudioClipLoader::Load((dir_ / "absent.mp3").string(), AudioType::MPEG).error.find("not found"),
            std::string::npos)
      << "a missing file must be reported as not found";
}

TEST(AudioFileFormatTest, RecognisesMagicBytesAndExtensions) {
  EXPECT_EQ(AudioFileFormat::FromBytes(Wav(1, 8000, 10)), AudioType::WAV);
  // 100 bytes are less than one frame, so the format must be recognised from the opening bytes
  // alone, with the tag or without it.
  EXPECT_EQ(AudioFileFormat::FromBytes(Mp3(true, 100)), AudioType::MPEG);
  EXPECT_EQ(AudioFileFormat::FromBytes(Mp3(false, 100)), AudioType::MPEG);
  EXPECT_EQ(AudioFileFormat::FromBytes(Ogg(2, 44100, 100)), AudioType::OGGVORBIS);
  // RIFF without WAVE (an AVI) and a sync word with a reserved layer are not audio.
  Bytes avi;
  PutText(avi, "RIFF");
  PutLe(avi, 4, 4);
  PutText(avi, "AVI ");
  EXPECT_EQ(AudioFileFormat::FromBytes(avi), AudioType::UNKNOWN);
  // 0xF9 ends in the bits 1001, where the two layer bits are 00, the reserved value; the 0xFB
  // written by Mp3 has 01 there, which is layer III.
  EXPECT_EQ(AudioFileFormat::FromBytes(Bytes{0xFF, 0xF9, 0x90, 0x00}), AudioType::UNKNOWN)
      << "a frame header with the reserved layer is no MPEG audio";
  // A single byte is only the first half of a sync word, so it must not be taken for a frame
  // header.
  EXPECT_EQ(AudioFileFormat::FromBytes(Bytes{0xFF}), AudioType::UNKNOWN);

  // Extensions are matched without regard to case.
  EXPECT_EQ(AudioFileFormat::FromExtension("/a/b/Intro.MP3"), AudioType::MPEG);
  EXPECT_EQ(AudioFileFormat::FromExtension("x.wave"), AudioType::WAV);
  EXPECT_EQ(AudioFileFormat::FromExtension("x.oga"), AudioType::OGGVORBIS);
  EXPECT_EQ(AudioFileFormat::FromExtension("/a.mp3/noext"), AudioType::UNKNOWN)
      << "a point in a folder name is no extension";
}

}  // namespace
