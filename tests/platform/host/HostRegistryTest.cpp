// The class registry and the host's built-in reflection class.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/host/HostArray.h"
#include "platform/host/HostError.h"
#include "platform/host/HostRegistry.h"

namespace platform::host {
namespace {

// Checks that classes registered by full name can be found again, that the built-in array class
// makes and accesses typed arrays through static calls, and that registration works from several
// threads at once. All tests share the one process-wide registry, so the fixture clears it after
// each of them. That matters most for the test that counts every class name, where leftovers from
// an earlier test would change the total.
class HostRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override { HostRegistry::Instance().clear(); }
  HostRegistry& registry = HostRegistry::Instance();
};

TEST_F(HostRegistryTest, FindsClassesByFullName) {
  auto cls = HostClass::Create("com.orvane.vessaandroid.MainActivity");
  registry.registerClass(cls);
  EXPECT_EQ(registry.findClass("com.orvane.vessaandroid.MainActivity"), cls);
  try {
    // `findClass` throws for an unknown name, while `tryFindClass`, used in the threaded test
    // below, is checked against null instead.
    registry.findClass("com.orvane.vessaandroid.Missing");
    FAIL() << "an unknown class must fail";
  } catch (const HostClassNotFoundError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("com.orvane.vessaandroid.Missing"));
  }
  registry.unregisterClass("com.orvane.vessaandroid.MainActivity");
  EXPECT_FALSE(registry.hasClass("com.orvane.vessaandroid.MainActivity"));
  registry.clear();
  EXPECT_TRUE(registry.hasClass("java.lang.reflect.Array")) << "the built-ins survive clear()";
}

TEST_F(HostRegistryTest, ReflectArrayMakesAndReadsTypedArrays) {
  auto record = HostClass::Create("com.orvane.vxsniffer.VxGPSLocation");
  record->defineField("mLatitude", HostType::Double(), 0.0);
  registry.registerClass(record);
  auto reflect = registry.findClass("java.lang.reflect.Array");

  // The element class travels boxed in a HostValue and the length has to be a 32-bit integer; the
  // same call with a 64-bit length is rejected further down as having no matching method.
  const HostValue array = reflect->callStatic("newInstance", {HostValue(record), std::int32_t{2}});
  ASSERT_EQ(array.kind(), HostKind::Array);
  EXPECT_EQ(array.typeName(), "com.orvane.vxsniffer.VxGPSLocation[]");
  EXPECT_EQ(reflect->callStatic("getLength", {array}).asInt(), 2);
  EXPECT_TRUE(reflect->callStatic("get", {array, std::int32_t{0}}).isNull()) << "slots start empty";

  auto fix = HostObject::Create(record);
  fix->setField("mLatitude", 31.5);
  reflect->callStatic("set", {array, std::int32_t{1}, fix});
  EXPECT_EQ(reflect->callStatic("get", {array, std::int32_t{1}}).getField("mLatitude").asDouble(), 31.5);
  // The array has length 2, so the valid indices are 0 and 1, and 2 is the first one refused.
  EXPECT_THROW(reflect->callStatic("get", {array, std::int32_t{2}}), HostIndexError);
  EXPECT_THROW(reflect->callStatic("newInstance", {HostValue(record), std::int64_t{2}}),
               HostNoSuchMethodError);

  // The String class is a special case: its arrays have the Text element type rather than an
  // object type named after the class.
  const HostValue texts = reflect->callStatic(
      "newInstance", {HostValue(registry.findClass("java.lang.String")), std::int32_t{1}});
  EXPECT_EQ(texts.asArray()->elementType(), HostType::Text()) << "String arrays hold texts";
}

TEST_F(HostRegistryTest, RegistrationAndLookupFromManyThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 100; ++i) {
        // `i % 10` repeats each name ten times per thread, so 400 registrations yield 4 x 10 = 40
        // distinct names. The thread number in the name keeps threads from registering each
        // other's classes.
        const std::string name = "com.example.C" + std::to_string(t) + "_" + std::to_string(i % 10);
        registry.registerClass(HostClass::Create(name));
        EXPECT_NE(registry.tryFindClass(name), nullptr);
        registry.tryFindClass("java.lang.reflect.Array");
      }
    });
  }
  for (auto& th : threads)
    th.join();
  // The 3 are the classes present without any registration. Registering a name again adds no
  // second entry, otherwise the count would exceed 43.
  EXPECT_EQ(registry.classNames().size(), 3u + 40u);
}

}  // namespace
}  // namespace platform::host
