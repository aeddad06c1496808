/*
 * Checks that functions of native libraries are bound by name and that a failure shows up at the
 * call, not when the binding is made. A binding holds a library and a function name; calling it
 * looks the function up in the library opened from the loader's folder and throws
 * UnsupportedOperationError if either is absent. The folder is state shared by the whole process,
 * so the fixture swaps it for a test and puts it back. A separate test checks the table of
 * bindings for duplicates, for the count per library and for the library behind selected entries.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "platform/native/NativeFunction.h"
#include "platform/native/NativeLibrary.h"
#include "platform/native/TrevaneBindings.h"

namespace platform::native {
namespace {

// Points the loader at the fixture folder for one test, then back to the build's library folder.
class NativeLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be read before the folder is replaced, as TearDown has no other record of the old
    // value.
    previous_ = NativeLibrary::Folder();
    NativeLibrary::SetFolder(VESSA_NATIVE_FIXTURE_DIR);
  }
  void TearDown() override { NativeLibrary::SetFolder(previous_); }

  std::string previous_;
};

TEST_F(NativeLoaderTest, ResolvesAndCallsAnExportedFunction) {
  NativeFunction<int(int, int)> add("vessa_native_fixture", "vessa_fixture_add");
  EXPECT_EQ(add(2, 3), 5) << "an exported function must be callable through its binding";
  EXPECT_TRUE(add.IsAvailable());
  EXPECT_EQ(NativeLibrary::Get("vessa_native_fixture").path(),
            std::string(VESSA_NATIVE_FIXTURE_DIR) + "/libvessa_native_fixture.so")
      << "a library is opened as lib<name>.so from the native-library folder";
}

TEST_F(NativeLoaderTest, MissingFunctionFailsAtItsCallNamingItAndTheRestKeepsWorking) {
  // Making the binding does not throw although the function is absent; this line stands outside
  // the try block, and the error comes from the call.
  NativeFunction<int()> missing("vessa_native_fixture", "vessa_fixture_absent");
  NativeFunction<int()> next("vessa_native_fixture", "vessa_fixture_next");
  // The fixture function returns one more at each call and keeps its count in the library, so the
  // test takes a starting value instead of assuming one.
  const int before = next();
  try {
    missing();
    FAIL() << "calling a function the library lacks must throw";
  } catch (const UnsupportedOperationError& e) {
    EXPECT_EQ(e.functionName(), "vessa_fixture_absent");
    EXPECT_NE(std::string(e.what()).find("vessa_fixture_absent"), std::string::npos)
        << "the error message must name the missing function";
  }
  // Asking for availability after a failed call reports false and does not throw.
  EXPECT_FALSE(missing.IsAvailable());
  EXPECT_EQ(next(), before + 1) << "a missing function must not disturb the library's other functions";
  EXPECT_THROW(missing(), UnsupportedOperationError) << "the failure repeats at every call";
}

TEST_F(NativeLoaderTest, MissingLibraryFailsAtTheCallNamingFunctionAndLibrary) {
  // The library is given by its bare name; the error text is expected to hold the file name built
  // from it, with "lib" in front and ".so" behind.
  NativeFunction<void()> fn("vessa_no_such_library", "vessa_fn");
  try {
    fn();
    FAIL() << "a function of a library that cannot be opened must throw at its call";
  } catch (const UnsupportedOperationError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("vessa_fn"), std::string::npos);
    EXPECT_NE(what.find("libvessa_no_such_library.so"), std::string::npos) << what;
  }
  // Get still returns an object for a library that could not be opened, and its state tells the
  // failure.
  EXPECT_FALSE(NativeLibrary::Get("vessa_no_such_library").isOpen());
}

TEST_F(NativeLoaderTest, ConcurrentFirstCallsResolveOnce) {
  // Made here and not called before the threads start, so the eight threads compete for its first
  // lookup.
  NativeFunction<int(int, int)> add("vessa_native_fixture", "vessa_fixture_add");
  // Several threads may count a wrong result at the same moment, so the counter has to be atomic.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 100; ++k)
        if (add(i, k) != i + k) ++wrong;
    });
  // The threads use `add` and `wrong` by reference; they must end before the count is read and
  // before these locals go away.
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(wrong.load(), 0) << "bindings must be safe to call from several threads at once";
}

TEST(TrevaneBindingsTest, ListHoldsEveryFunctionOfTheFourLibrariesOnce) {
  std::map<std::string, int> perLibrary;
  // Keyed by library and name together: the same function name may appear in two libraries, but
  // not twice in one.
  std::set<std::pair<std::string, std::string>> seen;
  for (const auto& entry : TrevaneBindings::AllFunctions()) {
    ++perLibrary[entry.library];
    EXPECT_TRUE(seen.emplace(entry.library, entry.name).second) << entry.name << " listed twice";
  }
  // These four counts pin the size of the table, 236 entries together. Adding or removing a
  // binding means changing the number of its library here.
  EXPECT_EQ(perLibrary[kTrevaneEngineLibrary], 219);
  EXPECT_EQ(perLibrary[kTrevanePluginLibrary], 9);
  EXPECT_EQ(perLibrary[kCameraNdkLibrary], 2);
  EXPECT_EQ(perLibrary[kMediaNdkLibrary], 6);
  const TrevaneBindings& b = TrevaneBindings::Get();
  // The two bindings differ in the library they ask, so swapping them would call into the wrong
  // one. The names are C strings, hence the comparison by content.
  EXPECT_STREQ(b.VxArSession_getSupportedSemanticMode.library(), kTrevanePluginLibrary)
      << "the SDK asks the plugin for the semantic mode";
  EXPECT_STREQ(b.Engine_VxArSession_getSupportedSemanticMode.library(), kTrevaneEngineLibrary);
  EXPECT_STREQ(b.AImage_getPlaneData.library(), kMediaNdkLibrary);
}

}  // namespace
}  // namespace platform::native
