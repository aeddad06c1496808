// A render target held as CPU pixels, with an int32 native id that stays the same from construction to
// destruction (through Release/Create), so a host that was told the id keeps finding the same texture.
// Main thread. Shared ownership (std::shared_ptr): cameras, materials and pools may hold the same texture;
// Destroy() ends it for everyone (Exists() turns false) even while pointers remain.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/render/PixelBuffer.h"
#include "platform/render/RenderTextureFwd.h"
#include "platform/render/Texture.h"

namespace platform::render {

// Colour formats of render textures. Default and ARGB32 are 8 bits a channel; the others are stored as the
// matching float TextureFormat (RHalf as R16F, RFloat and the four-channel float formats as RGBA32F).
enum class RenderTextureFormat { Default, ARGB32, ARGBHalf, ARGBFloat, RHalf, RFloat, R8 };

// The TextureFormat a render texture of `format` stores its pixels in.
TextureFormat StorageFormat(RenderTextureFormat format);

}  // namespace platform::render

namespace platform::engine {

// platform::render::RenderTexture (see RenderTextureFwd.h for why the class carries the engine's name).
class RenderImage : public platform::render::Texture {
 public:
  using RenderTexture = RenderImage;
  using PixelBuffer = platform::render::PixelBuffer;
  using RenderTextureFormat = platform::render::RenderTextureFormat;

  // width/height in pixels (negative counts as 0); depthBits 0, 16 or 24 (recorded; no depth pixels kept).
  RenderImage(int width, int height, int depthBits = 0,
              RenderTextureFormat format = RenderTextureFormat::Default);
  ~RenderImage() override;

  int width() const override { return width_; }
  int height() const override { return height_; }
  int depth() const { return depthBits_; }
  RenderTextureFormat format() const { return format_; }

  // Changes the size; pixels of another size are released (created again, zeroed, on next use).
  void SetSize(int width, int height);

  // Allocates the pixels (zeroed) when not allocated yet. False once destroyed.
  bool Create();
  // Frees the pixels; the id stays. The next use creates them again (zeroed).
  void Release();
  bool IsCreated() const { return created_; }
  // Releases and ends the texture: Exists() false, the id is no longer found, a pool forgets it.
  void Destroy();
  bool destroyed() const { return destroyed_; }
  // True for a non-null texture that was not destroyed.
  static bool Exists(const std::shared_ptr<RenderTexture>& texture) {
    return texture && !texture->destroyed_;
  }
  static bool Exists(const RenderTexture* texture) { return texture && !texture->destroyed_; }

  // This texture as shared by its owners (nullptr when it is not held by a std::shared_ptr).
  std::shared_ptr<RenderTexture> shared() {
    return std::static_pointer_cast<RenderTexture>(weak_from_this().lock());
  }

  // The pixels, created on first use (as a GPU texture is created when first rendered to). After Destroy an
  // empty buffer.
  PixelBuffer& pixels();
  const PixelBuffer* gpuPixels() const override { return created_ ? &pixels_ : nullptr; }
  // Times the texture was drawn into (blits, camera renders); tests read it.
  std::uint64_t writeCount() const { return writeCount_; }
  void MarkWritten() { ++writeCount_; }

  // The live texture with this native id, or nullptr.
  static RenderTexture* FindByNativeId(std::int32_t id);

  // The render target that reads (Texture2D::ReadPixels) come from; none at start.
  static std::shared_ptr<RenderTexture> active();
  static void SetActive(std::shared_ptr<RenderTexture> texture);

  // A texture from the temporary pool (RenderTexturePool): a released one of the same size, depth and format
  // when there is one (same object, same id), otherwise a new one.
  static std::shared_ptr<RenderTexture> GetTemporary(
      int width, int height, int depthBits = 0, RenderTextureFormat format = RenderTextureFormat::Default);
  // Gives a temporary texture back to the pool. Textures not from the pool are ignored.
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);

 private:
  int width_;
  int height_;
  int depthBits_;
  RenderTextureFormat format_;
  bool created_ = false;
  bool destroyed_ = false;
  std::uint64_t writeCount_ = 0;
  PixelBuffer pixels_;
};

}  // namespace platform::engine
