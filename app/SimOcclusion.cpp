/*
 * Measures what the occlusion composite does to the picture and groups the results into spans of
 * frames with occlusion on. The constructor wraps the composite's CPU pass, so each pass first
 * runs for real and then reaches Composited, which redraws the camera image at the same size and
 * lets Compare add its counts to pending_. After the frame, AfterFrame opens, extends or closes a
 * span from the occlusion switch and moves pending_ into it. ToJson and Text then report the
 * spans.
 */
#include "app/SimOcclusion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "foundation/PreferenceManager.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBackgroundDrawer.h"
#include "platform/render/CpuShaders.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/PixelBuffer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ShaderPassArgs.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/render/Texture2D.h"
#include "recognition/EnableDepthMapAndBlit.h"
#include "recognition/RgbOcclusionProvider.h"
#include "session/TrevaneSession.h"
#include "session/VireSessionManager.h"
#include "session/VireSessionStatus.h"
#include "standins/trevane/VxStandin.h"
#include "standins/trevane/scenario/SyntheticScene.h"

namespace vessa::app {

namespace {

using platform::render::CpuShaders;
using platform::render::PixelBuffer;
using platform::render::ShaderRegistry;
using platform::render::TextureFormat;

// The tracking stand-in's person as `material` (a camera background material) draws it: a picture of the
// person alone drawn through it (RGBA32 bytes; alpha left out).
std::array<std::uint8_t, 3> PersonColour(const platform::render::Material& material) {
  const auto yuv = standin::trevane::SyntheticScene::RegionColor(standin::trevane::SyntheticScene::Person);
  // The smallest NV21 picture: four luma bytes for a 2 x 2 block, then one V, U pair, held as a
  // single-channel texture 2 wide and 3 high.
  const std::uint8_t nv21[6] = {yuv.y, yuv.y, yuv.y, yuv.y, yuv.v, yuv.u};
  auto picture = std::make_shared<platform::render::Texture2D>(2, 3, TextureFormat::R8, false);
  picture->LoadRawTextureData(nv21, sizeof nv21);
  picture->Apply(false);
  // A copy, so that setting the picture leaves the caller's material with its own texture.
  platform::render::Material copy = material;
  copy.SetTexture("_MainTex", picture);
  // One pixel is enough: the picture has a single colour, so it does not matter where the display
  // geometry samples it. Drawing through the material matters, because Compare matches colours
  // byte for byte and needs the same conversion the camera image gets.
  platform::render::RenderTexture target(1, 1);
  target.Create();
  platform::render::Graphics::Blit(picture.get(), &target, copy);
  const std::uint8_t* p = target.pixels().data();
  return {p[0], p[1], p[2]};
}

// Pixels within `margin` (in rows and columns) of a set pixel.
std::vector<std::uint8_t> Grow(const std::vector<std::uint8_t>& set, int width, int height, int margin) {
  // Growing along rows and then along columns marks a square around each set pixel: with margin 3,
  // one pixel becomes 7 x 7, cut off at the picture's edges. Separate buffers keep newly marked
  // pixels from being grown again within a pass.
  std::vector<std::uint8_t> rows(set.size(), 0), grown(set.size(), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (!set[static_cast<std::size_t>(y) * width + x]) continue;
      for (int k = std::max(0, x - margin); k <= std::min(width - 1, x + margin); ++k)
        rows[static_cast<std::size_t>(y) * width + k] = 1;
    }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (!rows[static_cast<std::size_t>(y) * width + x]) continue;
      for (int k = std::max(0, y - margin); k <= std::min(height - 1, y + margin); ++k)
        grown[static_cast<std::size_t>(k) * width + x] = 1;
    }
  return grown;
}

// No session or no configuration counts as depth off, so a span that closes after the session has
// gone reports depth off after it.
bool DepthInSessionConfig() {
  const auto* session = Virelia::Trevane::TrevaneSession::Instance();
  return session != nullptr && session->Config && session->Config->EnableDepth;
}

SimOcclusion::Json OrNull(const std::optional<double>& value) {
  return value ? SimOcclusion::Json(*value) : SimOcclusion::Json(nullptr);
}

}  // namespace

SimOcclusion::SimOcclusion() {
  // The callable holds this, so the object must stay put and the destructor must replace the pass.
  ShaderRegistry::Instance().Register(CpuShaders::kOcclusionComposite,
                                      [this](const platform::render::ShaderPassArgs& args) {
                                        // The real pass goes first, as the comparison needs the
                                        // destination already written.
                                        CpuShaders::OcclusionComposite(args);
                                        Composited(args);
                                      });
}

SimOcclusion::~SimOcclusion() {
  ShaderRegistry::Instance().Register(CpuShaders::kOcclusionComposite, CpuShaders::OcclusionComposite);
}

void SimOcclusion::Compare(const PixelBuffer& read, const PixelBuffer& written, const PixelBuffer& camera,
                           const std::array<std::uint8_t, 3>& person, SimCompositeStats& into) {
  // The loops below index all three buffers with one count and four bytes a pixel, so format and
  // size have to agree before any byte is read.
  if (read.format() != TextureFormat::RGBA32 || written.format() != TextureFormat::RGBA32 ||
      camera.format() != TextureFormat::RGBA32 || read.empty() || read.width() != written.width() ||
      read.height() != written.height() || camera.width() != read.width() ||
      camera.height() != read.height()) {
    ++into.unmeasured;
    return;
  }
  const int w = read.width(), h = read.height();
  const std::size_t count = static_cast<std::size_t>(w) * h;
  std::vector<std::uint8_t> isPerson(count, 0);
  const std::uint8_t* before = read.data();
  const std::uint8_t* after = written.data();
  // Three bytes are compared, leaving alpha out; the person colour has none.
  for (std::size_t i = 0; i < count; ++i)
    isPerson[i] = std::memcmp(camera.data() + 4 * i, person.data(), 3) == 0;
  const std::vector<std::uint8_t> area = Grow(isPerson, w, h, kPersonMargin);
  ++into.frames;
  for (std::size_t i = 0; i < count; ++i) {
    // Here all four bytes count, so a change in alpha alone is a change.
    const bool changed = std::memcmp(before + 4 * i, after + 4 * i, 4) != 0;
    // The person counts use the exact mask, the outside count the grown one. If 10 pixels changed,
    // 6 on the person, 3 in the margin and 1 beyond, changedPixels is 10, personChanged 6 and
    // changedOutside 1; the margin's 3 show only in the total.
    into.personPixels += isPerson[i];
    if (!changed) continue;
    ++into.changedPixels;
    into.personChanged += isPerson[i];
    into.changedOutside += !area[i];
  }
}

void SimOcclusion::Composited(const platform::render::ShaderPassArgs& args) {
  // A pending photo or a running recording draws the same picture through the pass once more, into the
  // capture copy: one pass a frame is the screen's.
  const std::int64_t frame = platform::engine::Engine::Current().clock().frameCount();
  if (frame == lastPassFrame_) return;
  // Noted before measuring, so a first pass that cannot be compared still uses up the frame and a
  // later pass does not stand in for it.
  lastPassFrame_ = frame;
  const PixelBuffer* read = args.SourcePixels();
  const PixelBuffer& written = args.destination.pixels();
  // Must run before Compare: besides the picture, it refreshes personColour_ from the material now
  // in use.
  const std::optional<PixelBuffer> camera =
      read ? CameraOnScreen(read->width(), read->height()) : std::nullopt;
  if (!read || !camera) {
    ++pending_.unmeasured;
    return;
  }
  Compare(*read, written, *camera, personColour_, pending_);
}

std::optional<PixelBuffer> SimOcclusion::CameraOnScreen(int width, int height) {
  // The frame's camera image as the tracking stand-in made it, drawn through a copy of the composited
  // camera's background material, which carries the display geometry the system set for the screen.
  const EnableDepthMapAndBlit* step = EnableDepthMapAndBlit::instance();
  const platform::render::Camera* camera = step ? step->camera.get() : nullptr;
  if (camera == nullptr) return std::nullopt;
  const std::vector<platform::render::CameraBackgroundDrawer*> drawers =
      platform::render::CameraBackgroundDrawer::For(*camera);
  if (drawers.empty() || !drawers.front()->backgroundMaterial()) return std::nullopt;
  constexpr int kWidth = 640, kHeight = 480;  // the stand-in's normal camera image
  // 640 x 480 luma bytes plus half as many for chroma: 460800 bytes.
  nv21_.resize(static_cast<std::size_t>(kWidth) * kHeight * 3 / 2);
  // Anything but a full copy counts as no image, so a missing or differently sized one is never
  // drawn.
  if (VxStandin_CopyLastCameraImage(0, nv21_.data(), static_cast<std::int64_t>(nv21_.size())) !=
      static_cast<std::int64_t>(nv21_.size()))
    return std::nullopt;
  // 720 rows in one channel: 480 of luma, then 240 of interleaved chroma, the layout PersonColour
  // uses in small.
  auto picture =
      std::make_shared<platform::render::Texture2D>(kWidth, kHeight * 3 / 2, TextureFormat::R8, false);
  picture->LoadRawTextureData(nv21_.data(), nv21_.size());
  picture->Apply(false);
  platform::render::Material material = *drawers.front()->backgroundMaterial();
  personColour_ = PersonColour(material);
  material.SetTexture("_MainTex", picture);
  platform::render::RenderTexture target(width, height);
  target.Create();
  platform::render::Graphics::Blit(picture.get(), &target, material);
  // The returned optional holds its own PixelBuffer, as the target ends with this function.
  return target.pixels();
}

// The switch is read at the frame's end, so a span starts with the first frame that ends with
// occlusion on and closes with the first that ends with it off.
void SimOcclusion::AfterFrame(double t) {
  const bool on = PreferenceManager::checkRgbOcclusionConfig;
  if (!open_ && on) {
    SimOcclusionSpan span;
    span.start = t;
    const VireSessionManager* manager = VireSessionManager::Instance();
    span.startStatus = manager ? ToString(manager->SessionStatus()) : "";
    span.supported = RgbOcclusionProvider::supportOcc;
    spans_.push_back(std::move(span));
    open_ = true;
  }
  // Emptied even when no span is open, so passes from a frame outside any span cannot leak into a
  // later one.
  const SimCompositeStats frame = std::exchange(pending_, {});
  if (!open_) return;
  SimOcclusionSpan& span = spans_.back();
  SimCompositeStats& c = span.composite;
  c.frames += frame.frames;
  c.changedPixels += frame.changedPixels;
  c.changedOutside += frame.changedOutside;
  c.personPixels += frame.personPixels;
  c.personChanged += frame.personChanged;
  c.unmeasured += frame.unmeasured;
  const bool depth = DepthInSessionConfig();
  // The closing frame's passes were added above, but it is not counted in frames, readiness or
  // depthOn. With occlusion on after frames 10 to 12 and off after 13, frames is 3 while
  // composite.frames can reach 4.
  if (!on) {
    span.end = t;
    span.depthOffAfter = !depth;
    open_ = false;
    return;
  }
  ++span.frames;
  // Once false it stays false for the span.
  span.depthOn = span.depthOn && depth;
  if (EnableDepthMapAndBlit::ready) {
    ++span.readyFrames;
    if (!span.readyAt) span.readyAt = t;
  } else if (!span.readyAt) {
    // Counts only until the composite is first ready. Two frames not ready, five ready and one not
    // ready again give frames 8, readyFrames 5 and framesBeforeReady 2, so the two counts need not
    // add up to frames.
    ++span.framesBeforeReady;
  }
}

SimOcclusion::Json SimOcclusion::ToJson() const {
  if (spans_.empty()) return nullptr;
  Json list = Json::array();
  for (const auto& s : spans_) {
    const SimCompositeStats& c = s.composite;
    list.push_back(
        {{"start", s.start},
         {"end", OrNull(s.end)},
         {"startStatus", s.startStatus},
         {"supported", s.supported},
         {"frames", s.frames},
         {"ready",
          {{"at", OrNull(s.readyAt)}, {"frames", s.readyFrames}, {"framesBefore", s.framesBeforeReady}}},
         {"depth",
          {{"on", s.depthOn}, {"offAfter", s.depthOffAfter ? Json(*s.depthOffAfter) : Json(nullptr)}}},
         {"composite",
          {{"frames", c.frames},
           {"changedPixels", c.changedPixels},
           {"changedOutsidePerson", c.changedOutside},
           {"personPixels", c.personPixels},
           {"personChanged", c.personChanged},
           {"unmeasured", c.unmeasured}}}});
  }
  // The device's overall answer is taken from the first span; each span also carries its own.
  return {{"supported", spans_.front().supported}, {"spans", std::move(list)}};
}

std::string SimOcclusion::Text() const {
  if (spans_.empty()) return "";
  std::string out =
      fmt::format("occlusion      {} span{}, device {}\n", spans_.size(), spans_.size() == 1 ? "" : "s",
                  spans_.front().supported ? "supported" : "not supported");
  for (const auto& s : spans_) {
    const std::string end = s.end ? fmt::format("{:.3f} s", *s.end) : std::string("the end (still on)");
    const std::string ready =
        s.readyAt ? fmt::format("ready from {:.3f} s ({} of {} frames)", *s.readyAt, s.readyFrames, s.frames)
                  : fmt::format("never ready ({} frames)", s.frames);
    // Three outcomes after a span: depth off, depth still on, or no words at all for a span that
    // never closed.
    const std::string depth =
        std::string(s.depthOn ? "depth on" : "depth not always on") +
        (s.depthOffAfter ? (*s.depthOffAfter ? ", off after" : ", still on after") : "");
    out += fmt::format("  occlusion    on {:.3f} s to {} from {}, {}, {}\n", s.start, end,
                       s.startStatus.empty() ? "no session" : s.startStatus, ready, depth);
    const SimCompositeStats& c = s.composite;
    // Passes that could not be compared still show that the composite ran, so both counts must be
    // zero to say it never did.
    if (c.frames == 0 && c.unmeasured == 0) {
      out += "  occlusion    composite never ran\n";
      continue;
    }
    out += fmt::format(
        "  occlusion    composite over {} frame{}: {} pixels changed, {} of the person's {}, {} outside the "
        "person's screen area{}\n",
        c.frames, c.frames == 1 ? "" : "s", c.changedPixels, c.personChanged, c.personPixels,
        c.changedOutside,
        c.unmeasured > 0 ? fmt::format(" ({} passes not compared)", c.unmeasured) : std::string());
  }
  return out;
}

}  // namespace vessa::app
