// The built-in CPU shader passes: NV21 conversion, the camera background through display coordinates (behind
// a camera, from an external picture), fade and transition icon, watermark, occlusion composite; the sky
// material (also how closely the panoramic sky follows each direction); a pass that reads its main texture
// while drawing onto it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBackgroundDrawer.h"
#include "platform/render/CpuShaders.h"
#include "platform/render/ExternalTextureRegistry.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexturePool.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/render/Texture2D.h"

namespace platform::render {
namespace {

using platform::engine::Color;
using platform::engine::Engine;
using platform::engine::SceneObject;
using platform::engine::Vector4;

class CpuShadersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    RenderTexturePool::Instance().Clear();
    ShaderRegistry::Instance().Reset();
    RenderSettings::Reset();
  }
};

// The byte RGB of NV21 luma y and chroma (v, u) by the conversion rule.
std::array<int, 3> Expected(int y, int v, int u) {
  auto clamp = [](float f) { return std::clamp(static_cast<int>(f), 0, 255); };
  const float fv = v - 128.0f, fu = u - 128.0f;
  return {clamp(y + 1.402f * fv), clamp(y - 0.34413f * fu - 0.71414f * fv), clamp(y + 1.772f * fu)};
}

std::array<int, 3> Bytes(const Rgba& p) {
  return {static_cast<int>(std::lround(p[0] * 255)), static_cast<int>(std::lround(p[1] * 255)),
          static_cast<int>(std::lround(p[2] * 255))};
}

// A 4 x 2 NV21 picture: luma 10, 60, 110, 160 on the top row and 200, 210, 220, 230 below; two chroma
// blocks, (V, U) = (200, 90) on the left and (40, 250) on the right.
std::vector<std::uint8_t> SmallNv21() {
  return {10, 60, 110, 160, 200, 210, 220, 230, 200, 90, 40, 250};
}

TEST_F(CpuShadersTest, Nv21ConvertsByTheRuleWithTheTopRowFirst) {
  const PixelBuffer rgba = CpuShaders::Nv21ToRgba(SmallNv21(), 4, 2);
  ASSERT_EQ(rgba.width(), 4);
  ASSERT_EQ(rgba.height(), 2);
  struct Case {
    int x, yFromTop, luma, v, u;
  };
  const Case cases[] = {{0, 0, 10, 200, 90},  {1, 0, 60, 200, 90},  {2, 0, 110, 40, 250},
                        {3, 0, 160, 40, 250}, {0, 1, 200, 200, 90}, {3, 1, 230, 40, 250}};
  for (const Case& c : cases) {
    const Rgba p = rgba.Read(c.x, 1 - c.yFromTop);
    EXPECT_EQ(Bytes(p), Expected(c.luma, c.v, c.u)) << "pixel " << c.x << " of row " << c.yFromTop
                                                    << " from the top converts by the rule (and row 0 of the "
                                                    << "picture is the top of the texture)";
    EXPECT_EQ(p[3], 1.0f) << "NV21 pictures are opaque";
  }
  EXPECT_THROW(CpuShaders::Nv21ToRgba(SmallNv21(), 4, 4), std::invalid_argument) << "too few bytes";
  EXPECT_THROW(CpuShaders::Nv21ToRgba(SmallNv21(), 3, 2), std::invalid_argument) << "odd width";
}

// A 2 x 2 colour picture with one colour a quadrant: bottom-left red, bottom-right green, top-left blue,
// top-right white.
std::shared_ptr<Texture2D> Quadrants() {
  auto t = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA32);
  t->SetPixel(0, 0, Color(1, 0, 0, 1));
  t->SetPixel(1, 0, Color(0, 1, 0, 1));
  t->SetPixel(0, 1, Color(0, 0, 1, 1));
  t->SetPixel(1, 1, Color(1, 1, 1, 1));
  t->Apply();
  return t;
}

TEST_F(CpuShadersTest, CameraBackgroundMapsTheCornersItIsGiven) {
  const Rgba red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1};
  struct Case {
    const char* what;
    const char* firstName;
    Vector4 first;
    const char* secondName;
    Vector4 second;
    // Expected at the target's bottom-left, bottom-right, top-left, top-right.
    Rgba bl, br, tl, tr;
  };
  const Case cases[] = {
      {"no corners: the picture upright", nullptr, {}, nullptr, {}, red, green, blue, white},
      {"top/bottom vectors turned a quarter (portrait view of a landscape camera)", "_UvTopLeftRight",
       Vector4(1, 1, 1, 0), "_UvBottomLeftRight", Vector4(0, 1, 0, 0), blue, red, white, green},
      {"left/right vectors of the quad order, mirrored", "_UvLeftTopBottom", Vector4(1, 1, 1, 0),
       "_UvRightTopBottom", Vector4(0, 1, 0, 0), green, red, white, blue},
  };
  for (const Case& c : cases) {
    Material material(Shader::Find(CpuShaders::kCameraBackground));
    if (c.firstName) material.SetVector(c.firstName, c.first);
    if (c.secondName) material.SetVector(c.secondName, c.second);
    auto target = std::make_shared<RenderTexture>(8, 8);
    Graphics::Blit(Quadrants(), target, material);
    const PixelBuffer& out = target->pixels();
    EXPECT_EQ(out.Read(0, 0), c.bl) << c.what << ": bottom-left";
    EXPECT_EQ(out.Read(7, 0), c.br) << c.what << ": bottom-right";
    EXPECT_EQ(out.Read(0, 7), c.tl) << c.what << ": top-left";
    EXPECT_EQ(out.Read(7, 7), c.tr) << c.what << ": top-right";
  }
}

TEST_F(CpuShadersTest, CameraBackgroundDrawsAnExternalNv21PictureBehindTheCamera) {
  Engine engine;
  // The camera picture as a camera hands it out, published under an id as a tracking engine would.
  const std::int32_t id = ExternalTextureRegistry::Instance().Create();
  const std::vector<std::uint8_t> nv21 = SmallNv21();
  ExternalTextureRegistry::Instance().Write(id, PixelBuffer(4, 3, TextureFormat::R8, nv21));
  auto material = std::make_shared<Material>(CpuShaders::kCameraBackground);
  ASSERT_NE(material->shader(), nullptr) << "the camera background shader is built in";
  material->SetMainTexture(Texture2D::CreateExternalTexture(4, 3, TextureFormat::R8, false, false, id));

  auto camera = SceneObject::Create("ARCamera");
  Camera& cam = camera->AddComponent<Camera>();
  cam.clearFlags = CameraClearFlags::SolidColor;
  auto target = std::make_shared<RenderTexture>(4, 2);
  cam.SetTargetTexture(target);
  CameraBackgroundDrawer drawer;
  drawer.SetBackgroundMaterial(material);
  drawer.SetCamera(&cam);
  engine.RunFrame();

  // The whole-frame path converts in fixed point: the same pixels, each channel within two levels of the
  // rule's float arithmetic.
  const PixelBuffer expected = CpuShaders::Nv21ToRgba(nv21, 4, 2);
  ASSERT_EQ(target->pixels().byteSize(), expected.byteSize());
  for (std::size_t i = 0; i < expected.byteSize(); ++i)
    EXPECT_NEAR(target->pixels().data()[i], expected.data()[i], 2)
        << "byte " << i << ": the camera's picture is the NV21 frame converted, pixel for pixel";

  // Fading: at brightness 0 the screen is black, half way the colours are halved.
  material->SetFloat("_Brightness", 0.0f);
  engine.RunFrame();
  EXPECT_EQ(target->pixels().Read(2, 1), (Rgba{0, 0, 0, 1})) << "brightness 0 is the black screen";
  material->SetFloat("_Brightness", 0.5f);
  engine.RunFrame();
  const Rgba half = target->pixels().Read(2, 1), full = expected.Read(2, 1);
  EXPECT_NEAR(half[0], full[0] * 0.5f, 1.0f / 255) << "the colour scales with the brightness";
  ExternalTextureRegistry::Instance().Release(id);
}

TEST_F(CpuShadersTest, TransitionIconShowsOverTheDarkScreenOnly) {
  auto icon = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA32);
  icon->pixels().Fill({1, 1, 0, 1});
  icon->Apply();
  Material material(Shader::Find(CpuShaders::kCameraBackground));
  material.SetFloat("_Brightness", 0.0f);
  material.SetTexture("_TransitionIconTex", icon);
  // A 10 x 10 screen, a 2 x 2 icon: (sw/tw, (tw - sw)/(2 tw), sh/th, (th - sh)/(2 th)) puts it in the centre.
  material.SetVector("_TransitionIconTexTransform", Vector4(5, -2, 5, -2));
  auto target = std::make_shared<RenderTexture>(10, 10);
  Graphics::Blit(nullptr, target.get(), material);
  EXPECT_EQ(target->pixels().Read(5, 5), (Rgba{1, 1, 0, 1}))
      << "the icon sits in the centre of the black screen";
  EXPECT_EQ(target->pixels().Read(1, 1), (Rgba{0, 0, 0, 1})) << "around it the screen is black";

  material.SetFloat("_Brightness", 1.0f);
  Graphics::Blit(nullptr, target.get(), material);
  EXPECT_EQ(target->pixels().Read(5, 5), (Rgba{0, 0, 0, 1}))
      << "at full brightness the icon is gone (and without a camera picture the screen stays black)";
}

TEST_F(CpuShadersTest, WaterMarkCoversItsRectangleOnly) {
  auto picture = std::make_shared<RenderTexture>(100, 200);
  picture->pixels().Fill({0.2f, 0.4f, 0.6f, 1});
  auto mark = std::make_shared<Texture2D>(4, 2, TextureFormat::RGBA32);
  mark->pixels().Fill({1, 0, 0, 1});
  mark->Apply();
  Material material(Shader::Find(CpuShaders::kWaterMark));
  material.SetTexture("_WaterMarkTex", mark);
  material.SetFloat("_LeftPosition", 0.1f);
  material.SetFloat("_RightPosition", 0.3f);
  material.SetFloat("_BottomPosition", 0.05f);
  material.SetFloat("_TopPosition", 0.1f);
  auto out = std::make_shared<RenderTexture>(100, 200);
  Graphics::Blit(picture, out, material);
  int marked = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 100; ++x)
      marked += out->pixels().Read(x, y)[0] > 0.9f;
  }
  EXPECT_EQ(marked, 20 * 10) << "the watermark covers exactly the 20 x 10 pixels of its rectangle";
  EXPECT_EQ(out->pixels().Read(15, 15), (Rgba{1, 0, 0, 1}));
  EXPECT_NEAR(out->pixels().Read(50, 100)[2], 0.6f, 0.01f) << "the rest is the picture";

  material.SetFloat("_RightPosition", 0.1f);
  Graphics::Blit(picture, out, material);
  EXPECT_NEAR(out->pixels().Read(15, 15)[0], 0.2f, 0.01f) << "a rectangle without area marks nothing";
}

TEST_F(CpuShadersTest, OcclusionShowsTheCameraWhereTheMaskSaysSo) {
  auto rendered = std::make_shared<RenderTexture>(8, 4);
  rendered->pixels().Fill({0, 0, 1, 1});  // virtual content everywhere
  auto cameraImage = std::make_shared<Texture2D>(8, 4, TextureFormat::RGBA32);
  cameraImage->pixels().Fill({0, 1, 0, 1});
  cameraImage->Apply();
  // A person on the left half of the mask.
  auto mask = std::make_shared<Texture2D>(8, 4, TextureFormat::RHalf);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x)
      mask->pixels().Write(x, y, {1, 0, 0, 1});
  }
  mask->Apply();

  Material material(Shader::Find(CpuShaders::kOcclusionComposite));
  auto out = std::make_shared<RenderTexture>(8, 4);
  Graphics::Blit(rendered, out, material);
  EXPECT_EQ(out->pixels().Read(1, 1), (Rgba{0, 0, 1, 1})) << "without the masks the picture passes unchanged";

  material.SetTexture("_CameraTex", cameraImage);
  material.SetTexture("_BlurTex", mask);
  Graphics::Blit(rendered, out, material);
  EXPECT_EQ(out->pixels().Read(1, 1), (Rgba{0, 1, 0, 1})) << "the person hides the virtual content";
  EXPECT_EQ(out->pixels().Read(6, 1), (Rgba{0, 0, 1, 1})) << "elsewhere the virtual content stays";

  // The mask's crop transform mirrors it: the person now covers the right half.
  material.SetVector("_Transition", Vector4(-1, 1, 1, 0));
  Graphics::Blit(rendered, out, material);
  EXPECT_EQ(out->pixels().Read(6, 1), (Rgba{0, 1, 0, 1})) << "the mask is read through its crop transform";
  EXPECT_EQ(out->pixels().Read(1, 1), (Rgba{0, 0, 1, 1}));
}

// Virtual content (a marker colour) at a depth plane of 20 m with a far plane of 2000 m: the camera colour
// shows where the real surface is nearer, the marker where it is farther or unmeasured; a person behind the
// content stays hidden, a person where no depth was measured shows.
TEST_F(CpuShadersTest, OcclusionShowsTheCameraWhereTheRealDepthIsNearer) {
  const Rgba marker{1, 0, 1, 1}, real{0, 1, 0, 1};
  auto rendered = std::make_shared<RenderTexture>(8, 4);
  rendered->pixels().Fill(marker);
  auto cameraImage = std::make_shared<Texture2D>(8, 4, TextureFormat::RGBA32);
  cameraImage->pixels().Fill(real);
  cameraImage->Apply();
  auto plane = std::make_shared<Texture2D>(8, 4, TextureFormat::RFloat);
  plane->pixels().Fill({20.0f / 2000.0f, 0, 0, 1});
  plane->Apply();
  // Real depth in tens of metres: 1 m on columns 0-3, 50 m on 4-5, nothing measured on 6-7.
  auto depth = std::make_shared<Texture2D>(8, 4, TextureFormat::RHalf);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      depth->pixels().Write(x, y, {x < 4 ? 0.1f : 5.0f, 0, 0, 1});
  depth->Apply();

  Material material(Shader::Find(CpuShaders::kOcclusionComposite));
  material.SetTexture("_CameraTex", cameraImage);
  material.SetTexture("_DilateDepthTex", depth);
  material.SetTexture(CpuShaders::kOcclusionVirtualDepth, plane);
  auto out = std::make_shared<RenderTexture>(8, 4);
  Graphics::Blit(rendered, out, material);
  EXPECT_EQ(out->pixels().Read(1, 1), marker) << "without the depth scale the depths cannot be compared";

  material.SetFloat("_Ratio", 2000.0f / 10.0f);
  Graphics::Blit(rendered, out, material);
  EXPECT_EQ(out->pixels().Read(1, 1), real) << "the real surface 1 m away hides the content at 20 m";
  EXPECT_EQ(out->pixels().Read(4, 2), marker) << "the real surface 50 m away stays hidden";
  EXPECT_EQ(out->pixels().Read(7, 2), marker) << "nothing measured, no person: the content stays";

  // A far plane of 20 m puts the plane at 0.2 m: now the content is in front of the 1 m surface.
  material.SetFloat("_Ratio", 20.0f / 10.0f);
  Graphics::Blit(rendered, out, material);
  EXPECT_EQ(out->pixels().Read(1, 1), marker) << "the depth scale decides which is nearer";

  material.SetFloat("_Ratio", 2000.0f / 10.0f);
  auto mask = std::make_shared<Texture2D>(8, 4, TextureFormat::RHalf);
  mask->pixels().Fill({1, 0, 0, 1});
  mask->Apply();
  material.SetTexture("_BlurTex", mask);
  Graphics::Blit(rendered, out, material);
  EXPECT_EQ(out->pixels().Read(4, 2), marker) << "a person behind the content stays hidden";
  EXPECT_EQ(out->pixels().Read(7, 2), real) << "a person where no depth was measured shows";
}

// A half-weight mask blends each colour byte to the rounded mean of the two pictures and keeps the drawn
// alpha, through the byte tables as through the per-pixel path.
TEST_F(CpuShadersTest, OcclusionBlendsASoftEdgeByItsWeight) {
  auto rendered = std::make_shared<RenderTexture>(4, 4);
  rendered->pixels().Fill({0, 0, 1, 0.6f});
  auto cameraImage = std::make_shared<Texture2D>(4, 4, TextureFormat::RGBA32);
  cameraImage->pixels().Fill({0, 1, 0, 1});
  cameraImage->Apply();
  for (const TextureFormat format : {TextureFormat::RHalf, TextureFormat::RFloat}) {
    SCOPED_TRACE(format == TextureFormat::RHalf ? "tables" : "per pixel");
    auto mask = std::make_shared<Texture2D>(4, 4, format);
    mask->pixels().Fill({128.0f / 255.0f, 0, 0, 1});
    mask->Apply();
    Material material(Shader::Find(CpuShaders::kOcclusionComposite));
    material.SetTexture("_CameraTex", cameraImage);
    material.SetTexture("_BlurTex", mask);
    auto out = std::make_shared<RenderTexture>(4, 4);
    Graphics::Blit(rendered, out, material);
    const Rgba p = out->pixels().Read(2, 2);
    EXPECT_NEAR(p[1] * 255.0f, 128.0f, 0.51f) << "green: 255 x 128 / 255";
    EXPECT_NEAR(p[2] * 255.0f, 127.0f, 0.51f) << "blue: 255 x 127 / 255";
    EXPECT_NEAR(p[3], 0.6f, 0.5f / 255.0f) << "the drawn alpha";
  }
}

// Spans of one weight of every length from 1 up, at the left and right edges of targets of odd and even
// widths: each pixel is its own rounded blend (drawn x (255 - w) + camera x w) / 255 with the drawn alpha,
// the camera colour where w = 255 and the drawn pixel where w = 0, wherever it falls in a span.
TEST_F(CpuShadersTest, OcclusionBlendsEveryPixelOfSpansOfAnyLength) {
  // Mask values per column (repeating); each is exact in half precision, its weight byte round(v x 255).
  const float pattern[] = {1,     0.5f, 0.5f, 0,      0.25f,  0.25f,  0.25f,  1,      1, 1, 1,   1,
                           0.75f, 0,    0,    0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 1, 1, 0.5f};
  constexpr int kPattern = sizeof(pattern) / sizeof(pattern[0]);
  const auto byteAt = [](int x, int y, int channel) { return (x * 37 + y * 101 + channel * 59) % 256; };
  for (const int width : {1, 2, 3, 4, 5, 7, 9, 13, 23, 31}) {
    for (const bool ontoItself : {false, true}) {
      SCOPED_TRACE(std::to_string(width) + (ontoItself ? " pixels wide, onto itself" : " pixels wide"));
      constexpr int kHeight = 3;
      auto rendered = std::make_shared<RenderTexture>(width, kHeight);
      auto cameraImage = std::make_shared<Texture2D>(width, kHeight, TextureFormat::RGBA32, false);
      auto mask = std::make_shared<Texture2D>(width, kHeight, TextureFormat::RHalf, false);
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < width; ++x) {
          for (int c = 0; c < 4; ++c) {
            rendered->pixels().data()[(y * width + x) * 4 + c] = static_cast<std::uint8_t>(byteAt(x, y, c));
            cameraImage->pixels().data()[(y * width + x) * 4 + c] =
                static_cast<std::uint8_t>(byteAt(x + 5, y + 2, c + 1));
          }
          // Each row starts the pattern elsewhere, so every span length meets every edge.
          mask->pixels().Write(x, y, {pattern[(x + 7 * y) % kPattern], 0, 0, 1});
        }
      }
      cameraImage->Apply(false);
      mask->Apply(false);
      const PixelBuffer drawn = rendered->pixels();
      Material material(Shader::Find(CpuShaders::kOcclusionComposite));
      material.SetTexture("_CameraTex", cameraImage);
      material.SetTexture("_BlurTex", mask);
      auto out = ontoItself ? rendered : std::make_shared<RenderTexture>(width, kHeight);
      Graphics::Blit(rendered, out, material);
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < width; ++x) {
          const long weight = std::lround(pattern[(x + 7 * y) % kPattern] * 255.0f);
          for (int c = 0; c < 4; ++c) {
            const int d = drawn.data()[(y * width + x) * 4 + c];
            const int r = byteAt(x + 5, y + 2, c + 1);
            const long expected = c == 3 ? d : std::lround((d * (255 - weight) + r * weight) / 255.0);
            EXPECT_EQ(out->pixels().data()[(y * width + x) * 4 + c], expected)
                << "pixel (" << x << ", " << y << ") channel " << c << " at weight " << weight;
          }
        }
      }
    }
  }
}

// A portrait screen with the image turned a quarter clockwise: the mask's left half lands on the screen's
// upper half, the same through the byte tables (RHalf mask) as through the per-pixel path (RFloat mask).
TEST_F(CpuShadersTest, OcclusionTurnsTheMaskWithTheScreen) {
  const Rgba drawn{0, 0, 1, 1}, real{0, 1, 0, 1};
  auto rendered = std::make_shared<RenderTexture>(4, 8);
  rendered->pixels().Fill(drawn);
  auto cameraImage = std::make_shared<Texture2D>(8, 4, TextureFormat::RGBA32);
  cameraImage->pixels().Fill(real);
  cameraImage->Apply();
  for (const TextureFormat format : {TextureFormat::RHalf, TextureFormat::RFloat}) {
    SCOPED_TRACE(format == TextureFormat::RHalf ? "tables" : "per pixel");
    auto mask = std::make_shared<Texture2D>(8, 4, format);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        mask->pixels().Write(x, y, {1, 0, 0, 1});
    mask->Apply();
    Material material(Shader::Find(CpuShaders::kOcclusionComposite));
    material.SetTexture("_CameraTex", cameraImage);
    material.SetTexture("_BlurTex", mask);
    material.SetFloat("_Angle", 90.0f * 0.017453292f);
    auto out = std::make_shared<RenderTexture>(4, 8);
    Graphics::Blit(rendered, out, material);
    // As the engine shows the camera picture on a portrait screen: the picture's left half at the top.
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(out->pixels().Read(x, 6), real) << "column " << x;
      EXPECT_EQ(out->pixels().Read(x, 1), drawn) << "column " << x;
    }
  }
}

// A portrait screen (6 x 8) over a landscape mask (16 x 8) turned a quarter: turned, the mask is 8 wide and
// 16 tall, so the cover crop (1, 0, 10/16, 3/16) keeps the middle 10 of its 16 rows as the screen sees it,
// which are the mask's columns 3..12. What lies in the columns cut off never reaches the screen, and what
// lies in the shown columns fills it, through the byte tables (RHalf) and the per-pixel path (RFloat) alike.
TEST_F(CpuShadersTest, OcclusionCropsATurnedPictureAlongTheScreensOwnAxes) {
  const Rgba drawn{0, 0, 1, 1}, real{0, 1, 0, 1};
  auto rendered = std::make_shared<RenderTexture>(6, 8);
  rendered->pixels().Fill(drawn);
  auto cameraImage = std::make_shared<Texture2D>(16, 8, TextureFormat::RGBA32);
  cameraImage->pixels().Fill(real);
  cameraImage->Apply();
  for (const TextureFormat format : {TextureFormat::RHalf, TextureFormat::RFloat}) {
    for (const bool shownColumns : {true, false}) {
      SCOPED_TRACE(std::string(format == TextureFormat::RHalf ? "tables" : "per pixel") +
                   (shownColumns ? ", person in the shown columns" : ", person in the cut-off columns"));
      auto mask = std::make_shared<Texture2D>(16, 8, format);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
          mask->pixels().Write(x, y, {(x >= 3 && x <= 12) == shownColumns ? 1.0f : 0.0f, 0, 0, 1});
      mask->Apply();
      Material material(Shader::Find(CpuShaders::kOcclusionComposite));
      material.SetTexture("_CameraTex", cameraImage);
      material.SetTexture("_BlurTex", mask);
      material.SetVector("_Transition", Vector4(1, 0, 10.0f / 16, 3.0f / 16));
      material.SetFloat("_Angle", 90.0f * 0.017453292f);
      auto out = std::make_shared<RenderTexture>(6, 8);
      Graphics::Blit(rendered, out, material);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x)
          ASSERT_EQ(out->pixels().Read(x, y), shownColumns ? real : drawn)
              << "screen pixel (" << x << ", " << y
              << "): the crop cuts the screen's rows of the turned mask";
    }
  }
}

TEST_F(CpuShadersTest, SkyMaterialFillsASkyboxCamera) {
  Engine engine;
  ShaderRegistry::Instance().Register("Test/Sky", [](const ShaderPassArgs& args) {
    args.destination.pixels().Fill({0.5f, 0.7f, 1.0f, 1.0f});
  });
  auto sky = std::make_shared<Material>(Shader::Find("Test/Sky"));
  RenderSettings::SetSkybox(sky);
  auto camera = SceneObject::Create("cam");
  Camera& cam = camera->AddComponent<Camera>();
  cam.backgroundColor = Color(0, 0, 0, 1);
  auto target = std::make_shared<RenderTexture>(2, 2);
  cam.SetTargetTexture(target);
  engine.RunFrame();
  EXPECT_NEAR(target->pixels().Read(0, 0)[1], 0.7f, 0.01f) << "a Skybox camera shows the sky material";

  cam.clearFlags = CameraClearFlags::SolidColor;
  engine.RunFrame();
  EXPECT_EQ(target->pixels().Read(0, 0)[1], 0.0f) << "a solid-colour camera ignores the sky";
}

// The panoramic sky maps one equirectangular picture around the viewer: a Skybox camera shows the part of the
// picture it looks at, by its rotation.
TEST_F(CpuShadersTest, PanoramicSkyShowsThePartOfThePictureTheCameraFaces) {
  Engine engine;
  // 8 columns of longitude, each its own red; the top row (the zenith) and the bottom row (the nadir) green.
  auto picture = std::make_shared<Texture2D>(8, 4, TextureFormat::RGB24, false);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      picture->SetPixel(x, y,
                        y == 3   ? Color(0, 1, 0, 1)
                        : y == 0 ? Color(0, 0.5f, 0, 1)
                                 : Color(x / 8.0f, 0, 1, 1));
  picture->Apply();
  auto sky = std::make_shared<Material>(Shader::Find("Skybox/Panoramic"));
  ASSERT_TRUE(sky->shader() && sky->shader()->hasCpuPass()) << "the panoramic sky is a built-in pass";
  sky->SetMainTexture(picture);
  RenderSettings::SetSkybox(sky);
  auto camera = SceneObject::Create("cam");
  Camera& cam = camera->AddComponent<Camera>();
  auto target = std::make_shared<RenderTexture>(9, 9);
  cam.SetTargetTexture(target);
  struct Case {
    const char* facing;
    platform::engine::Vector3 euler;  // degrees
    Color centre;                     // the picture's pixel at the middle of the screen
  };
  const Case cases[] = {
      {"ahead (+z): the picture's middle column", {0, 0, 0}, Color(4 / 8.0f, 0, 1, 1)},
      {"right (+x): a quarter turn on", {0, 90, 0}, Color(6 / 8.0f, 0, 1, 1)},
      {"left (-x)", {0, -90, 0}, Color(2 / 8.0f, 0, 1, 1)},
      {"up: the top row", {-89, 0, 0}, Color(0, 1, 0, 1)},
      {"down: the bottom row", {89, 0, 0}, Color(0, 0.5f, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.facing);
    camera->transform().SetRotation(platform::engine::Quaternion::Euler(c.euler));
    engine.RunFrame();
    const Rgba p = target->pixels().Read(4, 4);
    EXPECT_NEAR(p[0], c.centre.r, 0.01f);
    EXPECT_NEAR(p[1], c.centre.g, 0.01f);
    EXPECT_NEAR(p[2], c.centre.b, 0.01f);
  }
  sky->SetFloat("_Rotation", 90.0f);
  camera->transform().SetRotation(platform::engine::Quaternion::identity());
  engine.RunFrame();
  EXPECT_NEAR(target->pixels().Read(4, 4)[0], 2 / 8.0f, 0.01f) << "\"_Rotation\" turns the picture (degrees)";

  // A phone-sized screen, where the picture position is interpolated between exact points: looking behind,
  // the picture's two edges meet in the middle of the screen, each on its own side of the seam.
  sky->SetFloat("_Rotation", 0.0f);
  auto large = std::make_shared<RenderTexture>(1024, 1024);
  cam.SetTargetTexture(large);
  camera->transform().SetRotation(platform::engine::Quaternion::Euler({0, 180, 0}));
  engine.RunFrame();
  for (int x : {0, 300, 505, 510})
    EXPECT_NEAR(large->pixels().Read(x, 512)[0], 7 / 8.0f, 0.01f) << "left of the seam, x " << x;
  for (int x : {514, 519, 700, 1023})
    EXPECT_NEAR(large->pixels().Read(x, 512)[0], 0.0f, 0.01f) << "right of the seam, x " << x;
}

// On a phone-sized screen the sky interpolates the picture position between exact points: every screen pixel
// still shows the picture pixel that its own direction maps to, or a neighbour of it (near the poles, where
// the picture's columns meet, only the row is held to that). Each picture pixel's colour names its
// coordinates, so the pixel shown can be read back.
TEST_F(CpuShadersTest, PanoramicSkyOnAPhoneScreenShowsEachDirectionsPicturePixelOrItsNeighbour) {
  constexpr int kWidth = 2048, kHeight = 1024, kScreenWidth = 1080, kScreenHeight = 2340;
  constexpr double kPi = 3.14159265358979323846;
  struct View {
    const char* what;
    double yawDeg, pitchDeg, rollDeg, rotationDeg;
  };
  const View views[] = {
      {"ahead, a little up and to the side", 30, 10, 0, 0},
      {"behind, across the picture's seam", 180, -5, 0, 0},
      {"rolled and turned by _Rotation", -70, 25, 20, 123},
      {"steeply up, towards the zenith", 10, 75, 0, 0},
  };
  for (const TextureFormat format : {TextureFormat::RGBA32, TextureFormat::RGB24}) {
    auto picture = std::make_shared<Texture2D>(kWidth, kHeight, format, false);
    const std::size_t bytes = BytesPerPixel(format);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        std::uint8_t* p = picture->pixels().data() + (static_cast<std::size_t>(y) * kWidth + x) * bytes;
        p[0] = static_cast<std::uint8_t>(x & 255);
        p[1] = static_cast<std::uint8_t>(y & 255);
        p[2] = static_cast<std::uint8_t>((x >> 8) | ((y >> 8) << 4));
        if (bytes == 4) p[3] = 255;
      }
    picture->Apply();
    for (const View& view : views) {
      SCOPED_TRACE(std::string(view.what) + (format == TextureFormat::RGB24 ? ", RGB24" : ", RGBA32"));
      // Camera space (x right, y up, z ahead) rolled about z, pitched up about x, then turned about y.
      const double yaw = view.yawDeg * kPi / 180, pitch = view.pitchDeg * kPi / 180,
                   roll = view.rollDeg * kPi / 180;
      const auto world = [&](double x, double y) {
        const double rx = x * std::cos(roll) - y * std::sin(roll),
                     ry = x * std::sin(roll) + y * std::cos(roll);
        const double py = ry * std::cos(pitch) + std::sin(pitch), pz = std::cos(pitch) - ry * std::sin(pitch);
        return std::array<double, 3>{rx * std::cos(yaw) + pz * std::sin(yaw), py,
                                     pz * std::cos(yaw) - rx * std::sin(yaw)};
      };
      const double half = std::tan(30 * kPi / 180),
                   aspect = static_cast<double>(kScreenWidth) / kScreenHeight;
      const auto bl = world(-half * aspect, -half), br = world(half * aspect, -half),
                 tl = world(-half * aspect, half);
      const auto ray = [](const std::array<double, 3>& d) {
        return Vector4(static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2]), 0);
      };
      Material sky(Shader::Find("Skybox/Panoramic"));
      sky.SetVector("_SkyRayBottomLeft", ray(bl));
      sky.SetVector("_SkyRayBottomRight", ray(br));
      sky.SetVector("_SkyRayTopLeft", ray(tl));
      sky.SetFloat("_Rotation", static_cast<float>(view.rotationDeg));
      auto screen = std::make_shared<RenderTexture>(kScreenWidth, kScreenHeight);
      Graphics::Blit(picture, screen, sky);
      int worstAcross = 0, worstDown = 0;
      for (int y = 0; y < kScreenHeight; y += 3)
        for (int x = 0; x < kScreenWidth; x += 3) {
          const double sx = (x + 0.5) / kScreenWidth, sy = (y + 0.5) / kScreenHeight;
          double d[3];
          for (int c = 0; c < 3; ++c)
            d[c] = bl[c] + (br[c] - bl[c]) * sx + (tl[c] - bl[c]) * sy;
          const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
          double u = 0.5 + std::atan2(d[0], d[2]) / (2 * kPi) - view.rotationDeg / 360;
          u -= std::floor(u);
          const double latitude = std::asin(d[1] / length);
          const int wantX = std::min(kWidth - 1, static_cast<int>(u * kWidth));
          const int wantY = std::min(kHeight - 1, static_cast<int>((0.5 + latitude / kPi) * kHeight));
          const std::uint8_t* shown =
              screen->pixels().data() + (static_cast<std::size_t>(y) * kScreenWidth + x) * 4;
          const int gotX = shown[0] | ((shown[2] & 15) << 8), gotY = shown[1] | ((shown[2] >> 4) << 8);
          int across = std::abs(gotX - wantX);
          across = std::min(across, kWidth - across);
          if (std::abs(latitude) < 80 * kPi / 180) worstAcross = std::max(worstAcross, across);
          worstDown = std::max(worstDown, std::abs(gotY - wantY));
        }
      EXPECT_LE(worstAcross, 1) << "each direction shows its own picture column or a neighbour";
      EXPECT_LE(worstDown, 1) << "each direction shows its own picture row or a neighbour";
    }
  }
}

TEST_F(CpuShadersTest, PassReadingItsMainTextureOntoItselfSeesThePictureAsItWas) {
  // Each pixel takes its left neighbour: drawn in place, a pass reading the target would smear one value.
  ShaderRegistry::Instance().Register("Test/ShiftByMainTex", [](const ShaderPassArgs& args) {
    const PixelBuffer* in = args.Pixels("_MainTex");
    PixelBuffer& out = args.destination.pixels();
    for (int x = 0; x < out.width(); ++x)
      out.Write(x, 0, in->Read(x - 1, 0));
  });
  auto row = std::make_shared<RenderTexture>(4, 1);
  for (int x = 0; x < 4; ++x)
    row->pixels().Write(x, 0, {x / 4.0f, 0, 0, 1});
  Material shift(Shader::Find("Test/ShiftByMainTex"));
  Graphics::Blit(row, row, shift);
  for (int x = 1; x < 4; ++x) {
    EXPECT_NEAR(row->pixels().Read(x, 0)[0], (x - 1) / 4.0f, 0.01f)
        << "\"_MainTex\" of a blit onto itself is the picture before the pass, pixel " << x;
  }
}

}  // namespace
}  // namespace platform::render
