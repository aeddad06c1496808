// App start: the start scene loads the AR scene additively and folds itself into it; the AR scene holds the
// objects and components the system is made of, built from the component registry.
#include <gtest/gtest.h>

#include "AppSceneFixture.h"
#include "foundation/VxApiProvider.h"
#include "platform/engine/Scene.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UITestDriver.h"
#include "session/BackGroundRenderSwitch.h"
#include "session/OstaroStartManager.h"
#include "ui/UIFadeIn.h"

namespace session_test {
namespace {

using platform::engine::SceneObject;

// Starts the app in a test host and looks its objects up by name or path to check that the scenes
// hold the expected components with their references connected. Two tests load the whole app with
// LoadApp; the overlay test uses a bare host and builds its own start managers, and the curve is
// checked without any engine. What the load leaves behind matters to all later lookups: a single
// scene that holds the objects of both, with the session manager and the background switch
// pointing at the same two cameras.
class AppStartTest : public AppSceneFixture {};

TEST_F(AppStartTest, StartSceneMergesIntoTheArSceneWithEveryComponent) {
  LoadApp(HostWith(""), "");
  auto& scenes = engine_->scenes();
  AppFrame();
  // One AppFrame is enough for the load and the merge to finish. The count is asserted before the
  // scene at index 0 is examined.
  ASSERT_EQ(scenes.sceneCount(), 1) << "after the load completes only the AR scene remains";
  EXPECT_EQ(scenes.GetSceneAt(0).name(), "Trevane");

  auto start = SceneObject::Find("OstaroStartManager");
  ASSERT_TRUE(start) << "the start scene's objects live on in the AR scene";
  // The object is still there and now reports the AR scene as its own, so the merge moved it
  // instead of destroying it with the start scene.
  EXPECT_EQ(start->scene().name(), "Trevane");
  auto* manager = start->GetComponent<OstaroStartManager>();
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(manager->fadeInUI) << "the fade-in overlay is instantiated when the start manager is created";

  auto trevane = SceneObject::Find("Trevane");
  ASSERT_TRUE(trevane);
  EXPECT_NE(trevane->GetComponent<Virelia::Trevane::TrevaneSession>(), nullptr);
  EXPECT_NE(trevane->GetComponent<TrevaneDataProvider>(), nullptr);
  EXPECT_NE(trevane->GetComponent<VireSessionManager>(), nullptr);
  EXPECT_NE(trevane->GetComponent<Virelia::VxApi::VxApiProvider>(), nullptr);
  EXPECT_NE(trevane->GetComponent<APITest>(), nullptr);
  // The page is looked up by its path and is inactive at start, as the settings page test below
  // verifies, yet its components can already be queried.
  SceneObject* page = platform::ui::UITestDriver::FindByPath(TrevaneScenes::kSettingsPageName);
  ASSERT_NE(page, nullptr) << "the AR scene holds the settings page";
  EXPECT_EQ(page->scene().name(), "Trevane");
  EXPECT_NE(page->GetComponent<PreferenceManager>(), nullptr);

  auto arCamera = SceneObject::Find("ARCamera");
  ASSERT_TRUE(arCamera);
  EXPECT_NE(arCamera->GetComponent<platform::render::Camera>(), nullptr);
  auto* background = arCamera->GetComponent<OrvaneARSDK::VireBackgroundRender>();
  ASSERT_NE(background, nullptr);
  ASSERT_TRUE(background->BackGroundMaterial);
  EXPECT_EQ(background->BackGroundMaterial->shaderName(), "Vessa/CameraBackground");
  auto vireCamera = SceneObject::Find("VireCamera");
  ASSERT_TRUE(vireCamera);
  EXPECT_NE(vireCamera->GetComponent<VireCameraCom>(), nullptr);
  // The pointers themselves are compared, so the manager has to refer to the very objects in the
  // scene and not to others of the same name.
  EXPECT_EQ(VireSessionManager::m_ARCamera(), arCamera.get());
  EXPECT_EQ(VireSessionManager::m_VireCamera(), vireCamera.get());
  EXPECT_FLOAT_EQ(arCamera->GetComponent<platform::render::Camera>()->farClipPlane, 2000.0f)
      << "the manager gives both cameras the build switch's far clip plane";

  auto bgSwitch = SceneObject::Find("BackGroundRenderSwitch");
  ASSERT_TRUE(bgSwitch);
  auto* sw = bgSwitch->GetComponent<BackGroundRenderSwitch>();
  ASSERT_NE(sw, nullptr);
  EXPECT_EQ(sw->bgCam.get(), arCamera->GetComponent<platform::render::Camera>());
  EXPECT_EQ(sw->vireCam.get(), vireCamera->GetComponent<platform::render::Camera>());
}

// Awake decides whether the fade-in template is instantiated, so the field must be set before it
// runs. The test builds one manager without a preset overlay and one with it and compares the
// outcomes.
TEST_F(AppStartTest, AFadeInSetInTheSceneLoadsNoTemplate) {
  StartHost(HostWith(""));
  auto& overlay = SceneObject::Create("MyFade")->AddComponent<UIFadeIn>();
  auto object = SceneObject::Create("Start");
  auto& manager = object->AddComponent<OstaroStartManager>();
  // Awake ran already (the object was active): the overlay field was empty then. A second manager made with
  // the field set keeps it and instantiates nothing.
  auto second = SceneObject::Create("Start2");
  second->SetActive(false);
  // The count is taken after the Start2 object exists, because creating it adds to the number.
  // From here on only an instantiated template could raise it.
  const auto before = engine_->objectCount();
  auto& preset = second->AddComponent<OstaroStartManager>();
  preset.fadeInUI = platform::engine::Handle<UIFadeIn>(&overlay);
  // Awake was held back while the object was inactive and runs now, with fadeInUI already pointing
  // at the overlay.
  second->SetActive(true);
  EXPECT_EQ(preset.fadeInUI.get(), &overlay);
  EXPECT_EQ(engine_->objectCount(), before + 0) << "a preset overlay must not instantiate the template";
  EXPECT_TRUE(manager.fadeInUI) << "without a preset overlay the template is instantiated";
}

TEST_F(AppStartTest, TheSettingsPageFindsEveryPartItBindsWhenItIsOpened) {
  LoadApp(HostWith(""), "");
  Foreground();
  RunFor(1.0);
  SceneObject* page = platform::ui::UITestDriver::FindByPath(TrevaneScenes::kSettingsPageName);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->activeSelf()) << "a developer's sub-view is closed at start";
  // Opening the page is what makes it bind its parts, so the errors are searched only after this
  // and one more frame.
  page->SetActive(true);
  AppFrame();
  // With start position 0, rfind can match only at the beginning of the line: it returns 0 for a
  // line that starts with PreferenceManager and npos for others. Errors from elsewhere are thus
  // ignored.
  for (const std::string& line : Logged(LogType::Error))
    EXPECT_EQ(line.rfind("PreferenceManager", 0), std::string::npos)
        << "the page must find every part it binds: " << line;
  const auto& manager = *page->GetComponent<PreferenceManager>();
  ASSERT_EQ(manager.preferenceModelDic.size(), 3u) << "three tabs";
  for (const auto& [label, model] : manager.preferenceModelDic) {
    EXPECT_TRUE(model.tab) << label << ": each tab has its button";
    EXPECT_TRUE(model.content) << label << ": and its content";
  }
  EXPECT_EQ(manager.m_CurPreferenceModel.content.get(),
            platform::ui::UITestDriver::FindByPath("PreferenceRoot/ContentRoot/NoiseModel"))
      << "the first tab is open";
  auto* posX = platform::ui::UITestDriver::FindByPath("PreferenceRoot/ContentRoot/NoiseModel/PosNoise/X");
  ASSERT_NE(posX, nullptr);
  EXPECT_EQ(posX->GetComponent<platform::ui::InputField>()->text(), "15")
      << "the coupling interval set at the manager's creation is shown";
}

// The curve is cos((elapsed / duration - 1) * pi / 2) with the fraction held at 1 at most.
// Halfway, 1 of 2 s gives cos(-pi / 4), about 0.7071. For 5 of 2 s the fraction would be 2.5 and
// the cosine about -0.707, so without the limit the fade would turn back after its end.
TEST(CosineLerp, RisesFromZeroToOneAndHolds) {
  // Compared with a tolerance, since pi / 2 has no exact float value and its cosine may come out
  // slightly off 0, which EXPECT_FLOAT_EQ would reject.
  EXPECT_NEAR(OstaroStartManager::_CosineLerp(0, 2), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(OstaroStartManager::_CosineLerp(2, 2), 1.0f);
  EXPECT_FLOAT_EQ(OstaroStartManager::_CosineLerp(5, 2), 1.0f) << "elapsed beyond the duration stays at 1";
  EXPECT_NEAR(OstaroStartManager::_CosineLerp(1, 2), 0.70710677f, 1e-6f);
}

}  // namespace
}  // namespace session_test
