// Session configuration against the tracking-engine stand-in: the defaults and texts of every configuration
// class, what the writer puts into the native config (maker engine or not), and the values read back after
// ARSession::Config, including an engine that drops what it cannot do.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/native/TrevaneBindings.h"
#include "platform/native/UnsupportedOperationError.h"
#include "sdk/ARBodyTrackingConfig.h"
#include "sdk/ARCameraConfig.h"
#include "sdk/ARCameraConfigAdapter.h"
#include "sdk/ARConfig.h"
#include "sdk/ARConfigBaseAdapter.h"
#include "sdk/ARFaceTrackingConfig.h"
#include "sdk/ARHandTrackingConfig.h"
#include "sdk/ARImageTrackingConfig.h"
#include "sdk/ARWorldBodyTrackingConfig.h"
#include "sdk/NDKSession.h"
#include "tests/sdk/SdkFixture.h"

namespace sdk_test {
namespace {

using namespace OrvaneARSDK;
using platform::native::TrevaneBindings;

// What a native config holds, read with the engine's getters.
struct Written {
  // The tests fill this struct by position, as in Written{1, 0, 1, 3, ...}, so the order of the
  // fields is part of every expected value. Moving or inserting a field silently shifts those
  // numbers. The values stay raw integers to show what the engine holds, not what an SDK enum
  // makes of it.
  int32_t arType, lens, lighting, planeFinding, update, imageInput, power, focus, handFinding;
  // A bit mask, one bit per enabled item, hence unsigned and wider than the modes.
  uint64_t enableItems;
  int32_t semantic;
  // Compares all fields, so one EXPECT_EQ also catches a value the writer should have left alone.
  bool operator==(const Written&) const = default;
};

// GoogleTest uses this operator to print both sides of a failed comparison. With the names beside
// the numbers, the differing field can be found without counting positions.
std::ostream& operator<<(std::ostream& os, const Written& w) {
  return os << "{arType " << w.arType << ", lens " << w.lens << ", lighting " << w.lighting << ", plane "
            << w.planeFinding << ", update " << w.update << ", imageInput " << w.imageInput << ", power "
            << w.power << ", focus " << w.focus << ", hand " << w.handFinding << ", items " << w.enableItems
            << ", semantic " << w.semantic << "}";
}

class ConfigTest : public SdkFixture {
 protected:
  // The native config the writer makes for `config`, read back raw, then destroyed.
  Written Write(const ARConfigBase& config) {
    // Needs a session, so tests call ARSession::CreateSession() first. The config is only created
    // and read, never applied to the session, which lets one test write several configurations in
    // a row.
    auto native = Native();
    VxArConfig* handle = native->ConfigBaseAdapter().Create(config);
    const auto& api = TrevaneBindings::Get();
    VxArSession* s = native->SessionHandle();
    // Zeroed first, so a getter that failed to store anything would leave 0 and not a random
    // number.
    Written w{};
    api.VxArConfig_getArType(s, handle, &w.arType);
    api.VxArConfig_getCameraLensFacing(s, handle, &w.lens);
    api.VxArConfig_getLightEstimationMode(s, handle, &w.lighting);
    api.VxArConfig_getPlaneFindingMode(s, handle, &w.planeFinding);
    api.VxArConfig_getUpdateMode(s, handle, &w.update);
    api.VxArConfig_getImageInputMode(s, handle, &w.imageInput);
    api.VxArConfig_getPowerMode(s, handle, &w.power);
    api.VxArConfig_getFocusMode(s, handle, &w.focus);
    api.VxArConfig_getHandFindingMode(s, handle, &w.handFinding);
    api.VxArConfig_getEnableItem(s, handle, &w.enableItems);
    api.VxArConfig_getSemanticMode(s, handle, &w.semantic);
    // The handle from Create belongs to this helper. Without the Destroy it would stay alive and
    // count in VxStandin_CountLiveHandles("Config").
    native->ConfigBaseAdapter().Destroy(handle);
    return w;
  }
};

struct DefaultCase {
  const char* name;
  // A factory and not an object, so each case builds its configuration fresh and the table can mix
  // classes behind the common base.
  std::function<std::unique_ptr<ARConfigBase>()> make;
  NDKARType arType;
  ARConfigFocusMode focus;
  ARConfigPlaneFindingMode planeFinding;
  ARConfigCameraLensFacing lens;
  ARConfigHandFindingMode handFinding;
  std::string text;
};

TEST(ConfigDefaultsTest, EveryConfigurationStartsWithItsDefaultsAndPrintsItsText) {
  using PF = ARConfigPlaneFindingMode;
  using LF = ARConfigCameraLensFacing;
  using FM = ARConfigFocusMode;
  using HF = ARConfigHandFindingMode;
  // The texts are compared character by character and are not uniform across the classes: comma,
  // spacing and labels differ from row to row. The type of the world plus body row is written as a
  // cast of 3, the same number the writer test below expects in the native config.
  const DefaultCase cases[] = {
      {"world", [] { return std::make_unique<ARWorldTrackingConfig>(); }, NDKARType::WORLD_AR,
       FM::FIXED_FOCUS, PF::ENABLE, LF::REAR, HF::DISABLED,
       "Config Type:WORLD_AR, PlaneFindingMode:ENABLE, LightingMode:AMBIENT_INTENSITY, UpdateMode:BLOCKING, "
       "PowerMode:NORMAL,FocusMode:FIXED_FOCUS"},
      {"ARConfig", [] { return std::make_unique<ARConfig>(); }, NDKARType::WORLD_AR, FM::FIXED_FOCUS,
       PF::ENABLE, LF::REAR, HF::DISABLED,
       "Config Type:WORLD_AR, PlaneFindingMode:ENABLE, LightingMode:AMBIENT_INTENSITY, UpdateMode:BLOCKING, "
       "PowerMode:NORMAL,FocusMode:FIXED_FOCUS"},
      {"body", [] { return std::make_unique<ARBodyTrackingConfig>(); }, NDKARType::BODY_AR, FM::AUTO_FOCUS,
       PF::DISABLE, LF::REAR, HF::DISABLED,
       "Config Type:BODY_AR, CameraLensFacing:REAR, LightingMode:AMBIENT_INTENSITY, UpdateMode:BLOCKING, "
       "PowerMode:NORMAL FocusMode:AUTO_FOCUS"},
      {"face", [] { return std::make_unique<ARFaceTrackingConfig>(); }, NDKARType::FACE_AR, FM::AUTO_FOCUS,
       PF::DISABLE, LF::FRONT, HF::DISABLED,
       "Config Type:FACE_AR, CameraLensFacing:FRONT, LightingMode:AMBIENT_INTENSITY ,UpdateMode:BLOCKING, "
       "PowerMode:NORMAL FocusMode:AUTO_FOCUS"},
      {"hand", [] { return std::make_unique<ARHandTrackingConfig>(); }, NDKARType::HAND_AR, FM::AUTO_FOCUS,
       PF::DISABLE, LF::REAR, HF::ENABLE_2D,
       "Config Type:HAND_AR, CameraLensFacing:REAR, LightingMode:AMBIENT_INTENSITY, UpdateMode:BLOCKING, "
       "PowerMode:NORMAL FocusMode:AUTO_FOCUS"},
      {"world plus body", [] { return std::make_unique<ARWorldBodyTrackingConfig>(); },
       static_cast<NDKARType>(3), FM::FIXED_FOCUS, PF::ENABLE, LF::REAR, HF::DISABLED,
       "Config Type:BodyWordTracking, LightingMode:AMBIENT_INTENSITY, UpdateMode:BLOCKING, "
       "PlanFindingMode:ENABLE, "
       "PowerMode:NORMAL FocusMode:FIXED_FOCUS"},
      {"image", [] { return std::make_unique<ARImageTrackingConfig>(); }, NDKARType::IMAGE_AR, FM::AUTO_FOCUS,
       PF::DISABLE, LF::REAR, HF::DISABLED,
       "Config Type:IMAGE_AR, LightingMode:AMBIENT_INTENSITY FocusMode:AUTO_FOCUS"},
  };
  // The table carries what differs between the classes; the literals in this loop are the defaults
  // they share. A new class with another default for one of those needs a new column.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto config = c.make();
    EXPECT_EQ(config->GetARType(), c.arType);
    EXPECT_EQ(config->GetFocusMode(), c.focus);
    EXPECT_EQ(config->GetPlaneFindingMode(), c.planeFinding);
    EXPECT_EQ(config->GetCameraLensFacing(), c.lens);
    EXPECT_EQ(config->GetHandFindingMode(), c.handFinding);
    EXPECT_EQ(config->GetLightingMode(), ARConfigLightingMode::AMBIENT_INTENSITY);
    EXPECT_EQ(config->GetUpdateMode(), ARConfigUpdateMode::BLOCKING);
    EXPECT_EQ(config->GetPowerMode(), ARConfigPowerMode::NORMAL);
    EXPECT_EQ(config->GetImageInputMode(), 0);
    EXPECT_EQ(config->GetConfigEnableItem(), ARConfigBase::EnableItem_Depth) << "only depth is on by default";
    EXPECT_EQ(config->GetConfigSemanticMode(), ARConfigBase::EnableSemanticModeNone);
    EXPECT_EQ(config->GetAugImgDataBaseHandle(), nullptr);
    EXPECT_EQ(config->ToString(), c.text);
  }
}

TEST(ConfigDefaultsTest, EnableFlagsMapToTheirBitsAndUnsupportedSettersIgnoreTheValue) {
  ARConfig config;
  // Depth is the one item that starts enabled, so it is switched off to see the other bits alone.
  config.EnableDepth = false;
  config.EnableMask = config.EnableMesh = config.EnableHealth = true;
  config.EnableObjectRecognition = config.EnableVpsScene = config.SemanticPlaneMode = true;
  // The five item flags add up to 2 + 4 + 64 + 256 + 512 = 838, without the 1 for depth.
  // SemanticPlaneMode is no part of this mask; it comes out as the separate semantic mode, 1.
  EXPECT_EQ(config.GetConfigEnableItem(), 2u | 4u | 64u | 256u | 512u);
  EXPECT_EQ(config.GetConfigSemanticMode(), 1);
  // Setters a class does not support are accepted without an error and change nothing. Code that
  // works through the base class must read the value back to learn what took effect.
  config.SetCameraLensFacing(ARConfigCameraLensFacing::FRONT);
  config.SetHandFindingMode(ARConfigHandFindingMode::ENABLE_3D);
  EXPECT_EQ(config.GetCameraLensFacing(), ARConfigCameraLensFacing::REAR)
      << "a world config keeps no lens facing";
  EXPECT_EQ(config.GetHandFindingMode(), ARConfigHandFindingMode::DISABLED);
  ARImageTrackingConfig image;
  image.SetPlaneFindingMode(ARConfigPlaneFindingMode::ENABLE);
  EXPECT_EQ(image.GetPlaneFindingMode(), ARConfigPlaneFindingMode::DISABLE);
}

TEST_F(ConfigTest, TheWriterPutsEveryValueIntoTheNativeConfig) {
  ARSession::CreateSession();
  ARConfig world;
  EXPECT_EQ(Write(world), (Written{1, 0, 1, 3, 0, 0, 0, 0, 0, 1, 0}))
      << "a new ARConfig writes AR type 1, plane finding 3, lighting 1, enable items 1 and zeros elsewhere";

  // Traced by position: type 16, front lens 1, lighting off 0, plane finding 0, latest image 1,
  // image input 2, power 3, auto focus 1, hand 0. The items are mask 2 plus the VPS scene 512, so
  // 514 with depth off, and the semantic mode is 1.
  ARFaceTrackingConfig face;
  face.LightingMode = ARConfigLightingMode::DISABLED;
  face.UpdateMode = ARConfigUpdateMode::LATEST_CAMERA_IMAGE;
  face.PowerMode = ARConfigPowerMode::PERFORMANCE_FIRST;
  face.ImageInputMode = 2;
  face.EnableDepth = false;
  face.EnableMask = face.EnableVpsScene = face.SemanticPlaneMode = true;
  // Plane finding: a face config answers DISABLE (0), whatever the native default was.
  EXPECT_EQ(Write(face), (Written{16, 1, 0, 0, 1, 2, 3, 1, 0, 2 | 512, 1}));

  // Fixed focus replaces this class's default of auto focus, so the focus field reads 0 where an
  // unchanged hand config would give 1. ENABLE_3D arrives as 2 in the hand field, and the items
  // keep depth, 1.
  ARHandTrackingConfig hand;
  hand.HandFindingMode = ARConfigHandFindingMode::ENABLE_3D;
  hand.FocusMode = ARConfigFocusMode::FIXED_FOCUS;
  EXPECT_EQ(Write(hand), (Written{4, 0, 1, 0, 0, 0, 0, 0, 2, 1, 0}))
      << "the hand finding mode goes with HAND_AR";

  // HORIZONTAL_ONLY is written as 1, unlike the 3 that the default ENABLE gives for the world
  // config above.
  ARWorldBodyTrackingConfig worldBody;
  worldBody.PlaneFindingMode = ARConfigPlaneFindingMode::HORIZONTAL_ONLY;
  EXPECT_EQ(Write(worldBody), (Written{3, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0}))
      << "world plus body is always type 3";
}

TEST_F(ConfigTest, AnotherEngineGetsNoMakerOptionsButStillTheHandFindingMode) {
  ARSession::CreateSession();
  // Deselecting the engine after the session exists sends the writer down its other branch. It is
  // an assertion because the expectations below mean nothing if the engine is still selected.
  ASSERT_EQ(TrevaneBindings::Get().VxTrevanesSelector_setTrevane(0), 0) << "the stand-in selects no engine";
  ARHandTrackingConfig hand;
  hand.HandFindingMode = ARConfigHandFindingMode::ENABLE_3D;
  // These options are set away from their defaults on purpose: had the writer passed them on, the
  // power, item and semantic fields would differ from the 0, 1 and 0 expected below. Focus shows
  // the same, as a hand config's auto focus would be written as 1.
  hand.PowerMode = ARConfigPowerMode::POWER_SAVING;
  hand.EnableMesh = hand.EnableHealth = true;
  hand.SemanticPlaneMode = true;
  // Power, focus, enable items and semantic mode keep the native config's own values (0, 0, 1, 0).
  EXPECT_EQ(Write(hand), (Written{4, 0, 1, 0, 0, 0, 0, 0, 2, 1, 0}));

  // Nor are they read back: the object keeps its own flags.
  ARSession::Config(hand);
  EXPECT_TRUE(hand.EnableMesh) << "without the maker engine the enable items are not read back";
  EXPECT_EQ(hand.PowerMode, ARConfigPowerMode::POWER_SAVING);
  EXPECT_EQ(hand.HandFindingMode, ARConfigHandFindingMode::ENABLE_3D);
}

struct ReadBackCase {
  const char* name;
  std::function<std::unique_ptr<ARConfigBase>()> make;
};

// Sets nearly every option to something other than its default, configures the session and expects
// the same values afterwards. A value lost on the way in or misread on the way back would show up
// as a mismatch.
TEST_F(ConfigTest, EveryConfigurationReadsBackTheValuesTheEngineAccepted) {
  const ReadBackCase cases[] = {
      {"world", [] { return std::make_unique<ARWorldTrackingConfig>(); }},
      {"ARConfig", [] { return std::make_unique<ARConfig>(); }},
      {"body", [] { return std::make_unique<ARBodyTrackingConfig>(); }},
      {"face", [] { return std::make_unique<ARFaceTrackingConfig>(); }},
      {"hand", [] { return std::make_unique<ARHandTrackingConfig>(); }},
      {"world plus body", [] { return std::make_unique<ARWorldBodyTrackingConfig>(); }},
      {"image", [] { return std::make_unique<ARImageTrackingConfig>(); }},
  };
  // One session serves all cases, so each configure after the first also replaces the config of
  // the case before.
  ARSession::CreateSession();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto config = c.make();
    config->SetLightingMode(ARConfigLightingMode::DISABLED);
    config->SetUpdateMode(ARConfigUpdateMode::LATEST_CAMERA_IMAGE);
    config->SetPowerMode(ARConfigPowerMode::ULTRA_POWER_SAVING);
    config->SetImageInputMode(3);
    // The default focus differs between classes, so it is flipped and not set to a constant;
    // otherwise some cases would test their own default.
    config->SetFocusMode(config->GetFocusMode() == ARConfigFocusMode::AUTO_FOCUS
                             ? ARConfigFocusMode::FIXED_FOCUS
                             : ARConfigFocusMode::AUTO_FOCUS);
    // From here on the expected value is what the getter answers after the setter, because some
    // classes ignore the setter. An image config, for example, still answers DISABLE for plane
    // finding, and ARConfig still answers REAR for the lens.
    const ARConfigFocusMode focus = config->GetFocusMode();
    config->SetPlaneFindingMode(ARConfigPlaneFindingMode::VERTICAL_ONLY);
    const ARConfigPlaneFindingMode planeFinding = config->GetPlaneFindingMode();
    config->SetCameraLensFacing(ARConfigCameraLensFacing::FRONT);
    const ARConfigCameraLensFacing lens = config->GetCameraLensFacing();
    config->SetHandFindingMode(ARConfigHandFindingMode::ENABLE_3D);
    const ARConfigHandFindingMode hand = config->GetHandFindingMode();
    config->EnableDepth = false;
    config->EnableMask = config->EnableHealth = config->EnableObjectRecognition = config->EnableVpsScene =
        true;
    config->SemanticPlaneMode = true;

    ARSession::Config(*config);

    EXPECT_EQ(config->GetLightingMode(), ARConfigLightingMode::DISABLED);
    EXPECT_EQ(config->GetUpdateMode(), ARConfigUpdateMode::LATEST_CAMERA_IMAGE);
    EXPECT_EQ(config->GetPowerMode(), ARConfigPowerMode::ULTRA_POWER_SAVING);
    EXPECT_EQ(config->GetImageInputMode(), 3);
    EXPECT_EQ(config->GetFocusMode(), focus);
    EXPECT_EQ(config->GetPlaneFindingMode(), planeFinding);
    EXPECT_EQ(config->GetCameraLensFacing(), lens);
    EXPECT_EQ(config->GetHandFindingMode(), hand);
    // 2 + 64 + 256 + 512 = 834: the four items switched on above, with depth and mesh absent.
    EXPECT_EQ(config->GetConfigEnableItem(), 2u | 64u | 256u | 512u) << "every supported item survives";
    EXPECT_TRUE(config->SemanticPlaneMode);
    // The count stays at 1 through all the cases, so a configure that forgot to destroy the
    // previous native config would fail here from the second case on.
    EXPECT_EQ(VxStandin_CountLiveHandles("Config"), 1) << "only the config of the last configure is kept";
  }
}

// The flag on the caller's own object is changed by ARSession::Config, so after configuring it
// tells what the engine accepted and no longer what was asked for. Depth stays on, which shows
// that single items are dropped and not the whole mask.
TEST_F(ConfigTest, AnEngineThatDropsTheMeshClearsEnableMesh) {
  ARSession::CreateSession();
  ARConfig config;
  config.EnableMesh = true;
  ARSession::Config(config);
  EXPECT_FALSE(config.EnableMesh) << "the default stand-in cannot make a scene mesh";
  EXPECT_TRUE(config.EnableDepth);
}

TEST_F(ConfigTest, AnEngineThatSupportsTheMeshKeepsEnableMesh) {
  // Capabilities are a mask in the same bits as the enable items: 7 is 1 + 2 + 4, which covers
  // depth, mask and mesh. The health bit lies outside it, so that flag is cleared while the other
  // two survive.
  LoadEngineScenario(R"({"engine": {"capabilities": 7}})");
  ARSession::CreateSession();
  ARConfig config;
  config.EnableMesh = config.EnableMask = true;
  config.EnableHealth = true;
  ARSession::Config(config);
  EXPECT_TRUE(config.EnableMesh);
  EXPECT_TRUE(config.EnableMask);
  EXPECT_FALSE(config.EnableHealth) << "health is not among this engine's capabilities";
}

TEST_F(ConfigTest, AFailingImageDatabaseConversionLeaksNoNativeConfig) {
  ARSession::CreateSession();
  ARConfig plain;
  // A valid configure first, so that there is a live config which the failing one must leave in
  // place.
  ARSession::Config(plain);
  ASSERT_EQ(VxStandin_CountLiveHandles("Config"), 1);
  ARWorldTrackingConfig withImages;
  withImages.AugmentedImageDatabase =
      std::make_shared<ARAugmentedImageDatabase>(std::vector<uint8_t>{1, 2, 3});
  // Bytes that are no image database: the engine refuses them as an invalid argument.
  EXPECT_THROW(ARSession::Config(withImages), std::invalid_argument);
  // A leaked half-written config would make this 2, and dropping the earlier one too soon would
  // make it 0.
  EXPECT_EQ(VxStandin_CountLiveHandles("Config"), 1)
      << "the half-written config is destroyed, the previous kept";
}

TEST_F(ConfigTest, CameraConfigReportsTheImageAndTextureSizesAndIsReleasedWithTheObject) {
  ARSession::CreateSession();
  auto native = Native();
  // Create only makes an empty native object; the getCameraConfig call below fills it from the
  // session. The assertion on its result 0 keeps the size checks from reading an unfilled config.
  VxArCameraConfig* handle = native->CameraConfigAdapter().Create();
  ASSERT_EQ(TrevaneBindings::Get().VxArSession_getCameraConfig(native->SessionHandle(), handle), 0);
  {
    // The object takes over the handle, so the test does not destroy it itself. The inner block
    // ends the object's life before the last count.
    ARCameraConfig cameraConfig(handle, native);
    EXPECT_EQ(cameraConfig.GetImageDimensions(), std::make_pair(640, 480));
    EXPECT_EQ(cameraConfig.GetTextureDimensions(), std::make_pair(320, 240))
        << "the camera streams a 320 x 240 picture into the camera texture";
    // Still 1, so the object wraps the handle it was given and has not made a second one.
    EXPECT_EQ(VxStandin_CountLiveHandles("CameraConfig"), 1);
  }
  EXPECT_EQ(VxStandin_CountLiveHandles("CameraConfig"), 0) << "the camera config goes with its object";
}

}  // namespace
}  // namespace sdk_test
