// Shader registry, global values, materials and blits through CPU shader passes.
#include <gtest/gtest.h>

#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/render/Texture2D.h"

namespace platform::render {
namespace {

using platform::engine::Color;
using platform::engine::Matrix4x4;
using platform::engine::Vector4;

// The registry is shared by the whole process, so each test ends by resetting it. Several passes
// capture locals of their test by reference and must not run once that test has returned.
class ShadersTest : public ::testing::Test {
 protected:
  void TearDown() override { ShaderRegistry::Instance().Reset(); }
};

TEST_F(ShadersTest, FindByNameAndUpdateInPlace) {
  auto& registry = ShaderRegistry::Instance();
  for (const auto& name : ShaderRegistry::BuiltinShaderNames()) {
    EXPECT_NE(Shader::Find(name), nullptr) << "built-in shader " << name << " must be found";
  }
  EXPECT_EQ(Shader::Find("Custom/NotCarried"), nullptr) << "unknown shaders are not found";

  // Registered by name alone at first, so the material is bound to a shader that has no pass yet.
  auto registered = registry.Register("Custom/ColorMask");
  Material material(registered);
  int calls = 0;
  // The second registration changes the existing object instead of replacing it. That is how
  // materials already holding the shader pick up the new pass.
  registry.Register("Custom/ColorMask", [&](const ShaderPassArgs&) { ++calls; });
  EXPECT_EQ(Shader::Find("Custom/ColorMask"), registered) << "registering again keeps the same shader object";
  auto target = std::make_shared<RenderTexture>(1, 1);
  // With a material, a null source still runs the pass.
  Graphics::Blit(nullptr, target.get(), material);
  EXPECT_EQ(calls, 1) << "a material made earlier runs the pass registered later";
}

TEST_F(ShadersTest, GlobalValuesByName) {
  Shader::SetGlobalFloat("_GlobalLightEstimation", 0.75f);
  Shader::SetGlobalColor("_Tint", Color(1, 0.5f, 0, 1));
  Shader::SetGlobalInt("_UseBodyMask", 2);
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_GlobalLightEstimation"), 0.75f);
  // Colours and vectors share one store by name, so a value set as a colour can be fetched as a
  // vector with r, g, b, a in x, y, z, w.
  EXPECT_EQ(Shader::GetGlobalVector("_Tint"), Vector4(1, 0.5f, 0, 1)) << "colours read back as vectors";
  EXPECT_EQ(Shader::GetGlobalInt("_UseBodyMask"), 2);
  // Reading an unset name is not an error: a float gives 0 and a matrix gives identity.
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_Missing"), 0.0f);
  EXPECT_TRUE(Shader::GetGlobalMatrix("_Missing").isIdentity());
  ShaderRegistry::Instance().Reset();
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_GlobalLightEstimation"), 0.0f) << "Reset clears globals";
}

TEST_F(ShadersTest, MaterialPropertiesCopiesAndKeywords) {
  Material m("Unlit/Texture");
  ASSERT_NE(m.shader(), nullptr);
  EXPECT_EQ(m.color(), Color(1, 1, 1, 1)) << "colour is white until set";
  m.SetFloat("_Ratio", 0.5f);
  m.SetVector("_UvLeftTopBottom", Vector4(0, 1, 0, 0));
  // SetColor without a name writes the _Color property, which the copy is asked for by name
  // further down.
  m.SetColor(Color(1, 0, 0, 1));
  m.SetMatrix("_Transform", Matrix4x4::Translate({1, 2, 3}));
  auto texture = std::make_shared<Texture2D>(2, 2);
  m.SetMainTexture(texture);
  m.EnableKeyword("USE_MASK");

  // Copying duplicates the values and the keyword set, so changes to the copy leave m alone, but
  // the texture pointer is shared.
  Material copy(m);
  copy.SetFloat("_Ratio", 2.0f);
  copy.DisableKeyword("USE_MASK");
  EXPECT_FLOAT_EQ(m.GetFloat("_Ratio"), 0.5f) << "a copy is independent";
  EXPECT_TRUE(m.IsKeywordEnabled("USE_MASK"));
  EXPECT_FALSE(copy.IsKeywordEnabled("USE_MASK"));
  EXPECT_EQ(copy.mainTexture(), texture) << "copies share textures";
  EXPECT_EQ(copy.GetColor("_Color"), Color(1, 0, 0, 1));
  EXPECT_EQ(m.GetMatrix("_Transform").GetPosition(), platform::engine::Vector3(1, 2, 3));
  EXPECT_TRUE(m.HasProperty("_UvLeftTopBottom"));
  EXPECT_FALSE(m.HasProperty("_Nothing"));

  // An unknown name gives a material with a null shader instead of a failure; callers must check
  // shader() before using it.
  Material missing("Custom/FromBundle");
  EXPECT_EQ(missing.shader(), nullptr);
  EXPECT_EQ(missing.shaderName(), "Custom/FromBundle") << "a missing shader keeps its name for re-binding";
  missing.SetShader(Shader::Find("Diffuse"));
  EXPECT_EQ(missing.shaderName(), "Diffuse");

  m.SetMainTextureScale({2, 3});
  m.SetMainTextureOffset({0.5f, 0.25f});
  EXPECT_EQ(m.mainTextureScale(), platform::engine::Vector2(2, 3));
  // Scale and offset live in one vector property: scale in x and y, offset in z and w.
  EXPECT_EQ(m.GetVector("_MainTex_ST"), Vector4(2, 3, 0.5f, 0.25f));
}

TEST_F(ShadersTest, BlitThroughACpuShaderComputesThePixels) {
  Texture2D source(2, 2, TextureFormat::RGBA32);
  source.pixels().Fill({0.5f, 1.0f, 0.2f, 1.0f});
  // Fill changes only the readable pixels; the blit samples the uploaded ones, so Apply has to
  // come first.
  source.Apply();
  auto shared = std::make_shared<Texture2D>(1, 1);
  Material tint(Shader::Find(ShaderRegistry::kTint));
  tint.SetColor("_Color", Color(1.0f, 0.5f, 0.0f, 1.0f));
  auto dest = std::make_shared<RenderTexture>(2, 2);
  // The tint pass computes source * _Color + _Offset per channel. Here 0.5 * 1 = 0.5, 1 * 0.5 =
  // 0.5 and 0.2 * 0 = 0; the tolerance of 0.01 covers byte rounding, since one step is about
  // 0.004.
  Graphics::Blit(&source, dest.get(), tint);
  const Rgba p = dest->pixels().Read(1, 1);
  EXPECT_NEAR(p[0], 0.5f, 0.01f);
  EXPECT_NEAR(p[1], 0.5f, 0.01f) << "the pass multiplies by _Color";
  EXPECT_NEAR(p[2], 0.0f, 0.01f);
  EXPECT_EQ(dest->writeCount(), 1u);

  // The global value is used when the material has none.
  Material global(Shader::Find(ShaderRegistry::kTint));
  // This material sets neither value, so _Color counts as white and _Offset comes from the global:
  // 0.5 * 1 + 0.1 = 0.6.
  Shader::SetGlobalVector("_Offset", Vector4(0.1f, 0, 0, 0));
  Graphics::Blit(&source, dest.get(), global);
  EXPECT_NEAR(dest->pixels().Read(0, 0)[0], 0.6f, 0.01f) << "global _Offset applies without a material value";

  // Drawing a picture onto itself reads the picture as it was.
  Shader::SetGlobalVector("_Offset", Vector4());
  ShaderRegistry::Instance().Register("Test/ShiftLeft", [](const ShaderPassArgs& args) {
    const PixelBuffer* in = args.SourcePixels();
    PixelBuffer& out = args.destination.pixels();
    // Each pixel takes its right neighbour. The last one asks for x = 4, which Read clamps to 3,
    // so it keeps its own value.
    for (int x = 0; x < out.width(); ++x)
      out.Write(x, 0, in->Read(x + 1, 0));
  });
  auto row = std::make_shared<RenderTexture>(4, 1);
  for (int x = 0; x < 4; ++x)
    row->pixels().Write(x, 0, {x / 4.0f, 0, 0, 1});
  Material shift(Shader::Find("Test/ShiftLeft"));
  Graphics::Blit(row.get(), row.get(), shift);
  // The row starts as 0, 0.25, 0.5, 0.75, so after the shift pixel 0 holds 0.25 and pixel 2 holds
  // 0.75.
  EXPECT_NEAR(row->pixels().Read(0, 0)[0], 0.25f, 0.01f);
  EXPECT_NEAR(row->pixels().Read(2, 0)[0], 0.75f, 0.01f) << "a self blit must not read its own output";
}

// The tint of byte pictures goes through tables: every byte value, for tints that scale up, down and past the
// byte range, must come out as the per-pixel arithmetic gives it.
TEST_F(ShadersTest, TintOfBytePicturesIsThePixelArithmetic) {
  // One column for each byte value. The blue step of 7 is odd and the alpha XOR is reversible, so
  // each channel meets all 256 values once per row.
  auto source = std::make_shared<RenderTexture>(256, 3);
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 3; ++y) {
      // Bytes are set directly, four per pixel in row order, so the inputs do not pass through the
      // rounding in Write.
      std::uint8_t* p = source->pixels().data() + (static_cast<std::size_t>(y) * 256 + x) * 4;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(255 - x);
      p[2] = static_cast<std::uint8_t>(x * 7);
      p[3] = static_cast<std::uint8_t>(x ^ 0x5a);
    }
  struct Case {
    Vector4 colour, offset;
  };
  // In order: no change, scaling down and up, offsets that push values out of range, and a
  // negative factor. In the third case green 255 gives 0.8 - 0.2 = 0.6, byte 153, and an alpha
  // offset of -1 brings all alphas to 0. In the last case red is inverted as 1 - p.
  const Case cases[] = {{{1, 1, 1, 1}, {0, 0, 0, 0}},
                        {{0.5f, 0.25f, 1.7f, 0.333f}, {0, 0, 0, 0}},
                        {{1, 0.8f, 0.1f, 1}, {0.1f, -0.2f, 0.5f, -1}},
                        {{-1, 2, 0, 1}, {1, -0.5f, 0.004f, 0}}};
  for (const Case& c : cases) {
    Material tint(Shader::Find(ShaderRegistry::kTint));
    tint.SetVector("_Color", c.colour);
    tint.SetVector("_Offset", c.offset);
    auto dest = std::make_shared<RenderTexture>(256, 3);
    Graphics::Blit(source.get(), dest.get(), tint);
    // Write clamps and rounds the reference values just as for any byte picture, so the expected
    // bytes follow the storage rules.
    PixelBuffer expected(256, 3, TextureFormat::RGBA32);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 256; ++x) {
        const Rgba p = source->pixels().Read(x, y);
        expected.Write(x, y,
                       {p[0] * c.colour.x + c.offset.x, p[1] * c.colour.y + c.offset.y,
                        p[2] * c.colour.z + c.offset.z, p[3] * c.colour.w + c.offset.w});
      }
    // Whole buffers are compared without tolerance, so the tables must round exactly as Write
    // does, not merely come close.
    EXPECT_EQ(dest->pixels().bytes(), expected.bytes())
        << "tint (" << c.colour.x << ", " << c.colour.y << ", " << c.colour.z << ", " << c.colour.w << ")";
  }
}

// Darkening tints (every factor in 0..1) take a faster path than the tables; on pictures whose pixel count is
// not a multiple of four, every byte value in every channel, up to the last pixel, must still come out as the
// per-pixel arithmetic gives it.
TEST_F(ShadersTest, DarkeningTintOfOddSizedBytePicturesIsThePixelArithmetic) {
  struct Case {
    int width, height;
    Vector4 colour, offset;
  };
  // The pixel counts are 771, 259 and 595, each leaving 3 pixels after groups of four. The factors
  // stay within 0..1, but the offsets may be negative or lift a value above 1.
  const Case cases[] = {{257, 3, {0.5f, 0.25f, 0.7f, 0.9f}, {0, 0, 0, 0}},
                        {259, 1, {0.333f, 0.999f, 0.001f, 1}, {0.01f, -0.3f, 0.5f, 0}},
                        {85, 7, {0, 1, 0.5f, 0.6f}, {0.2f, 0, -0.002f, 0.1f}}};
  for (const Case& c : cases) {
    auto source = std::make_shared<RenderTexture>(c.width, c.height);
    std::uint8_t* bytes = source->pixels().data();
    // With pixel n and channel c, the byte is n * (2c + 1) + 50c modulo 256. Pixel 2, channel 1
    // gives 2 * 3 + 50 = 56. The steps 1, 3, 5 and 7 are odd, so any 256 pixels in a row cover all
    // byte values in each channel; the smallest picture has 259.
    for (std::size_t i = 0; i < source->pixels().byteSize(); ++i)
      bytes[i] = static_cast<std::uint8_t>(i / 4 * (i % 4 * 2 + 1) + i % 4 * 50);
    Material tint(Shader::Find(ShaderRegistry::kTint));
    tint.SetVector("_Color", c.colour);
    tint.SetVector("_Offset", c.offset);
    auto dest = std::make_shared<RenderTexture>(c.width, c.height);
    Graphics::Blit(source.get(), dest.get(), tint);
    PixelBuffer expected(c.width, c.height, TextureFormat::RGBA32);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const Rgba p = source->pixels().Read(x, y);
        expected.Write(x, y,
                       {p[0] * c.colour.x + c.offset.x, p[1] * c.colour.y + c.offset.y,
                        p[2] * c.colour.z + c.offset.z, p[3] * c.colour.w + c.offset.w});
      }
    EXPECT_EQ(dest->pixels().bytes(), expected.bytes())
        << c.width << " x " << c.height << ", tint (" << c.colour.x << ", " << c.colour.y << ", "
        << c.colour.z << ", " << c.colour.w << ")";
  }
}

TEST_F(ShadersTest, BlitSetsMainTexAndRunsPassesInOrder) {
  std::vector<int> passes;
  const Texture* seenSource = nullptr;
  // The trailing 2 is the number of passes. The callback runs once per pass and learns from
  // args.pass which one it is.
  ShaderRegistry::Instance().Register(
      "Test/TwoPass",
      [&](const ShaderPassArgs& args) {
        passes.push_back(args.pass);
        seenSource = args.source;
      },
      2);
  auto source = std::make_shared<RenderTexture>(2, 2);
  auto dest = std::make_shared<RenderTexture>(2, 2);
  Material m(Shader::Find("Test/TwoPass"));
  Graphics::Blit(source.get(), dest.get(), m);
  EXPECT_EQ(passes, (std::vector<int>{0, 1})) << "pass -1 runs every pass in order";
  EXPECT_EQ(seenSource, source.get());
  // Blit changes the material it is given: the source stays set as its main texture after the
  // call.
  EXPECT_EQ(m.mainTexture(), source) << "the source becomes _MainTex";
  passes.clear();
  // An explicit index runs just that pass, so pass 0 must not appear in the list.
  Graphics::Blit(source.get(), dest.get(), m, 1);
  EXPECT_EQ(passes, (std::vector<int>{1}));
}

TEST_F(ShadersTest, ShaderWithoutCpuPassCopiesTheSource) {
  auto source = std::make_shared<RenderTexture>(2, 2);
  source->pixels().Fill({0, 0, 1, 1});
  auto dest = std::make_shared<RenderTexture>(2, 2);
  // This shader can be found but has no CPU pass, so the blit falls back to copying instead of
  // leaving the destination untouched.
  Material m("Standard");
  Graphics::Blit(source.get(), dest.get(), m);
  EXPECT_EQ(dest->pixels().Read(0, 0)[2], 1.0f);
  Material noShader("Custom/Missing");
  // Clears the blue left by the first blit; otherwise the next check would pass even if the second
  // blit did nothing.
  dest->pixels().Fill({0, 0, 0, 0});
  Graphics::Blit(source.get(), dest.get(), noShader);
  EXPECT_EQ(dest->pixels().Read(1, 1)[2], 1.0f) << "a material without shader copies too";
}

}  // namespace
}  // namespace platform::render
