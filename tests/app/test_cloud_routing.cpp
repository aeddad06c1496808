// The main job points the system at the cloud that is actually serving: the configuration's fixed stand-in
// addresses are rewritten to the embedded servers' ports, or the business entries to an outside service
// (--cloud-url), once the system has published its configuration.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "app/SimCloud.h"
#include "app/SimRunner.h"
#include "standins/cloud/business/BusinessService.h"
#include "ui/AppStatics.h"
#include "world/ResourceManager.h"

namespace {

using vessa::app::SimCloud;

// Routing is tested as a rewrite of one shared static, ResourceManager::m_GameConfig. Each test
// starts a SimCloud, has a configuration placed in that static, calls Route() and reads the static
// again to see which addresses changed. The order matters: Start() comes before Route(), and a
// configuration must be present before there is anything to rewrite. Because the static outlives a
// test, AppStatics are reset on both sides of each one.
class CloudRouting : public ::testing::Test {
 protected:
  void SetUp() override { AppStatics::ResetAll(); }
  void TearDown() override { AppStatics::ResetAll(); }

  // The configuration as the built-in file names the stand-ins.
  static std::shared_ptr<const ResourceManager::GameConfig> Configured() {
    // Every call builds a new object, so a test can assign it again to get unrouted addresses back
    // after an earlier Route().
    auto c = std::make_shared<ResourceManager::GameConfig>();
    c->CloudServiceUrl = "http://127.0.0.1:47100";
    c->CloudServiceUrl2 = "http://127.0.0.1:47100/v2";
    c->ResourcesUrl = {{"content", "http://127.0.0.1:47101/"}, {"lod", "http://127.0.0.1:47101/lod/"}};
    c->NavigationUrl = "http://127.0.0.1:47103/route";
    c->GpsParamUrl = "http://127.0.0.1:47101/gps/param.json";
    // The port has one digit more than the business port 47100. A plain prefix replacement would
    // match the first five digits and leave the business address followed by "0/".
    c->DetectBinFileUrl = "http://127.0.0.1:471000/";
    c->QuorServices.resize(2);
    c->QuorServices[0].url = "http://127.0.0.1:47102/quor/v1/localize";
    c->QuorServices[1].url = "http://10.0.0.1/quor";
    return c;
  }
};

TEST_F(CloudRouting, ConfiguredStandInAddressesBecomeTheServingOnes) {
  SimCloud cloud;
  cloud.Start("", "", "token", "");
  EXPECT_FALSE(cloud.Route()) << "nothing to route before the system publishes its configuration";
  ResourceManager::m_GameConfig = Configured();
  ASSERT_TRUE(cloud.Route());
  const auto routed = ResourceManager::m_GameConfig;
  EXPECT_EQ(routed->CloudServiceUrl, cloud.businessUrl());
  EXPECT_EQ(routed->CloudServiceUrl2, cloud.businessUrl() + "/v2") << "a path after the authority is kept";
  // The configured content address ends in a slash and equals contentUrl() once routed, so "lod/"
  // is appended below without one, while "/v2" above brings its own.
  EXPECT_EQ(routed->ResourcesUrl[0].url, cloud.contentUrl());
  EXPECT_EQ(routed->ResourcesUrl[1].url, cloud.contentUrl() + "lod/");
  EXPECT_EQ(routed->GpsParamUrl, cloud.contentUrl() + "gps/param.json");
  EXPECT_EQ(routed->NavigationUrl, cloud.routeUrl())
      << "the configured route server becomes the route stand-in's route door, path included";
  EXPECT_EQ(routed->DetectBinFileUrl, "http://127.0.0.1:471000/")
      << "only the exact authority is rewritten, not one that starts with the same digits";
  EXPECT_FALSE(cloud.Route()) << "the routed configuration is not routed again";
  ResourceManager::m_GameConfig = Configured();
  EXPECT_TRUE(cloud.Route()) << "a configuration read again is routed again";
}

TEST_F(CloudRouting, PositioningEntriesReachThePositioningStandInsDirectDoor) {
  SimCloud cloud;
  // The fifth argument is the visit's text. The other tests leave it out, and the second half of
  // this one shows that positioningUrl() then has nothing to offer.
  cloud.Start("", "", "token", "", R"({"engine": {}})");
  ASSERT_FALSE(cloud.positioningUrl().empty()) << "a visit's text starts the positioning stand-in";
  ResourceManager::m_GameConfig = Configured();
  ASSERT_TRUE(cloud.Route());
  EXPECT_EQ(ResourceManager::m_GameConfig->QuorServices[0].url, cloud.positioningUrl())
      << "the configured positioning address becomes the stand-in's direct door, path included";
  EXPECT_EQ(ResourceManager::m_GameConfig->QuorServices[1].url, "http://10.0.0.1/quor")
      << "an address with no stand-in stays";

  SimCloud withoutVisit;
  withoutVisit.Start("", "", "token", "");
  // A new configuration is needed here: the current one already carries the first cloud's
  // positioning address, which would hide what the second cloud does.
  ResourceManager::m_GameConfig = Configured();
  withoutVisit.Route();
  EXPECT_EQ(ResourceManager::m_GameConfig->QuorServices[0].url, "http://127.0.0.1:47102/quor/v1/localize")
      << "without a positioning stand-in the entry is left as configured";
}

TEST_F(CloudRouting, AnOutsideServiceReplacesTheEmbeddedBusinessStandIn) {
  SimCloud cloud;
  cloud.Start("http://127.0.0.1:9/biz", "", "", "");
  EXPECT_FALSE(cloud.embedded()) << "no business stand-in runs when an outside service is given";
  ResourceManager::m_GameConfig = Configured();
  cloud.Route();
  EXPECT_EQ(ResourceManager::m_GameConfig->CloudServiceUrl, "http://127.0.0.1:9/biz");
  EXPECT_EQ(ResourceManager::m_GameConfig->ResourcesUrl[0].url, cloud.contentUrl())
      << "content still comes from the content stand-in";
}

TEST_F(CloudRouting, TheRunReportsTheOutsideServiceItUsed) {
  standins::cloud::business::BusinessService outside;
  // Started before the options are filled in, because baseUrl() is what the run is given.
  outside.Start();
  const std::string scenario = ::testing::TempDir() + "/vessa-cloud-url.json";
  // The temporary stream closes at the end of this statement, so the scenario is completely on
  // disk before the runner opens it.
  std::ofstream(scenario) << R"({"sim": {"duration": 0.5}})";
  vessa::app::SimOptions options;
  options.cloudUrl = outside.baseUrl();
  options.scenario = scenario;
  vessa::app::SimRunner runner(options);
  std::ostringstream out;
  EXPECT_EQ(runner.Run(out, false), 0) << out.str();
  EXPECT_EQ(runner.summary().cloudUrl, outside.baseUrl());
  EXPECT_FALSE(runner.summary().cloudEmbedded);
  EXPECT_NE(out.str().find(outside.baseUrl() + " (outside service)"), std::string::npos) << out.str();
  ASSERT_TRUE(ResourceManager::m_GameConfig) << "the system read its configuration";
  EXPECT_EQ(ResourceManager::m_GameConfig->CloudServiceUrl, outside.baseUrl())
      << "the system's configuration names the outside service";
  outside.Stop();
}

}  // namespace
