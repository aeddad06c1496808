// Connects content bundles to the render layer. Registers the converters that make render meshes,
// materials, 2D textures and sprite atlases from a bundle's decoded assets (each made once per bundle, so
// every object built from the bundle, and every clone of it, shares the one mesh, material and texture), and
// the asset fields of the render components, which take references to assets of the bundle being built:
//   MeshFilter          "mesh":      {"asset": "<mesh>"}
//   SkinnedMeshRenderer "sharedMesh": {"asset": "<mesh>"}
//   any renderer        "material":  {"asset": "<material>"}, "materials": [{"asset": ...}, ...]
//   SpriteRenderer      "sprite":    {"asset": "<atlas>", "sprite": "<sprite name>"}
// A reference to an asset the bundle lacks fails that field (the registry logs it) and leaves it unset.
// ContentBundle calls these itself (converters when it loads, fields before it builds an object tree), so
// render assets and components in a bundle work without further set-up.
#pragma once

namespace platform::io {

class BundleRenderAssets {
 public:
  // The converters alone. Idempotent; any thread.
  static void RegisterConverters();
  // Converters and the component fields (registering the render layer's component types first when they
  // are not yet). Idempotent; main thread.
  static void Register();
};

}  // namespace platform::io
