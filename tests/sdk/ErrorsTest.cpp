// Status codes to typed errors, the error family's bases, the SDK log helper, and the scope guard that gives
// native handles back without letting a failing release out.
#include <gmock/gmock.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <typeindex>

#include "platform/native/NativeFunction.h"
#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/ARCameraPermissionDeniedException.h"
#include "sdk/ARDeadlineExceededException.h"
#include "sdk/ARDebug.h"
#include "sdk/ARExceptionAdapter.h"
#include "sdk/ARFatalException.h"
#include "sdk/ARInvalidOperationException.h"
#include "sdk/ARMissingGlContextException.h"
#include "sdk/ARNotTrackingException.h"
#include "sdk/ARNotYetAvailableException.h"
#include "sdk/ARResourceExhaustedException.h"
#include "sdk/ARSessionNotPausedException.h"
#include "sdk/ARSessionPausedException.h"
#include "sdk/ARTextureNotSetException.h"
#include "sdk/ARUnSupportedConfigurationException.h"
#include "sdk/ARUnavailableClientSdkTooOldException.h"
#include "sdk/ARUnavailableConnectServerTimeOutException.h"
#include "sdk/ARUnavailableDeviceNotCompatibleException.h"
#include "sdk/ARUnavailableServiceApkTooOldException.h"
#include "sdk/ARUnavailableServiceNotInstalledException.h"
#include "sdk/ARUnavailableUserDeclinedInstallationException.h"
#include "sdk/ARUnavailableZelkNotCompatibleException.h"
#include "sdk/ScopedRelease.h"
#include "tests/sdk/SdkFixture.h"

namespace sdk_test {
namespace {

using namespace OrvaneARSDK;
using OrvaneARInternal::ARExceptionAdapter;

// What ExtractException raised: its exact type and whether it is an SDK error / an unavailable error.
struct Raised {
  // The default stands for "nothing was raised". No row of the table expects void, so a status
  // that returns quietly fails the type comparison instead of passing unnoticed.
  std::type_index type = typeid(void);
  bool application = false;
  bool unavailable = false;
  std::string message;
};

// Turns a throw into a value that the table test can compare. Only exceptions derived from
// std::exception are caught here; anything else would leave the helper and fail the test. A status
// that raises nothing, such as 0, gives back a default Raised.
Raised RaiseFor(int32_t status) {
  try {
    ARExceptionAdapter::ExtractException(status);
  } catch (const std::exception& e) {
    // Because e is a reference to a polymorphic type, typeid yields the type that was really
    // thrown, not std::exception. The two casts then test the bases separately, since an exact
    // type alone says nothing about which handlers would catch it. The text is copied into the
    // string while the exception is still alive.
    return {typeid(e), dynamic_cast<const ApplicationException*>(&e) != nullptr,
            dynamic_cast<const ARUnavailableException*>(&e) != nullptr, e.what()};
  }
  return {};
}

TEST(ExceptionAdapterTest, EveryStatusRaisesTheErrorOfItsRowWithoutAMessage) {
  struct Row {
    int32_t status;
    std::type_index type;
    bool unavailable;
  };
  // Rows that expect plain ApplicationException are of two kinds: codes between the specific ones
  // (-5, -7, -13, -102) and codes outside them (-14, 1, -99999). The comparison is by exact type,
  // so a derived error in one of these rows would fail even though it is an ApplicationException
  // too.
  const std::vector<Row> table = {
      {-1, typeid(std::invalid_argument), false},
      {-2, typeid(std::runtime_error), false},
      {-3, typeid(ARSessionPausedException), false},
      {-4, typeid(ARSessionNotPausedException), false},
      {-5, typeid(ApplicationException), false},
      {-6, typeid(ARTextureNotSetException), false},
      {-7, typeid(ApplicationException), false},
      {-8, typeid(ARUnSupportedConfigurationException), false},
      {-9, typeid(ARCameraPermissionDeniedException), false},
      {-10, typeid(ARDeadlineExceededException), false},
      {-11, typeid(ARResourceExhaustedException), false},
      {-12, typeid(ARNotYetAvailableException), false},
      {-13, typeid(ApplicationException), false},
      {-100, typeid(ARUnavailableServiceNotInstalledException), true},
      {-101, typeid(ARUnavailableDeviceNotCompatibleException), true},
      {-102, typeid(ApplicationException), false},
      {-103, typeid(ARUnavailableServiceApkTooOldException), true},
      {-104, typeid(ARUnavailableClientSdkTooOldException), true},
      {-105, typeid(ARUnavailableUserDeclinedInstallationException), true},
      {-1000, typeid(ARUnavailableZelkNotCompatibleException), true},
      {-1001, typeid(ARUnavailableConnectServerTimeOutException), true},
      {-14, typeid(ApplicationException), false},
      {1, typeid(ApplicationException), false},
      {-99999, typeid(ApplicationException), false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.status);
    const Raised raised = RaiseFor(row.status);
    EXPECT_EQ(raised.type, row.type) << "status maps to the error of its row";
    EXPECT_EQ(raised.unavailable, row.unavailable)
        << "catching ARUnavailableException catches exactly the seven";
    // For -1 and -2 the expected value is false, because std::invalid_argument and
    // std::runtime_error lie outside the SDK family. A handler for ApplicationException therefore
    // misses these two statuses.
    EXPECT_EQ(raised.application, row.status != -1 && row.status != -2)
        << "every status but the two generic ones raises an SDK error";
    EXPECT_EQ(raised.message, "") << "SDK errors carry no message";
  }
  // Zero is the one status tested that must return normally; positive values are not successes, as
  // the row for 1 shows.
  EXPECT_NO_THROW(ARExceptionAdapter::ExtractException(0));
}

TEST(ExceptionFamilyTest, ErrorsDeriveFromTheApplicationErrorAndKeepMessageAndInnerError) {
  // Each entry throws its error by its concrete type, so the handlers below test real inheritance.
  // Some entries pass a message and others none, which also keeps both ways of constructing them
  // compiling.
  const std::vector<std::function<void()>> direct = {
      [] { throw ARCameraPermissionDeniedException("m"); },
      [] { throw ARDeadlineExceededException(); },
      [] { throw ARFatalException("Unexpected array length!"); },
      [] { throw ARInvalidOperationException(); },
      [] { throw ARMissingGlContextException("m"); },
      [] { throw ARNotTrackingException("m"); },
      [] { throw ARNotYetAvailableException(); },
      [] { throw ARResourceExhaustedException(); },
      [] { throw ARSessionNotPausedException("m"); },
      [] { throw ARSessionPausedException("m"); },
      [] { throw ARTextureNotSetException("m"); },
      [] { throw ARUnSupportedConfigurationException("m"); },
  };
  // The order of the handlers matters. ARUnavailableException is itself an ApplicationException,
  // so with the base first its handler would take both kinds and the second failure could never be
  // reported. An error outside the family matches neither handler and ends the test as an uncaught
  // exception.
  for (const auto& raise : direct) {
    try {
      raise();
      ADD_FAILURE() << "nothing raised";
    } catch (const ARUnavailableException&) {
      ADD_FAILURE() << "only the seven unavailable errors derive from ARUnavailableException";
    } catch (const ApplicationException&) {
    }
  }
  std::exception_ptr inner = std::make_exception_ptr(std::runtime_error("cause"));
  ARUnavailableConnectServerTimeOutException wrapped("outer", inner);
  EXPECT_STREQ(wrapped.what(), "outer");
  // Two exception_ptr values are equal only when they refer to the same exception object, so this
  // shows that the cause is carried along and not rebuilt from its text.
  EXPECT_EQ(wrapped.innerException(), inner);
}

TEST(ARDebugTest, WarningsAndErrorsAreFormattedAndInfoIsNeverWritten) {
  LogCapture log;
  ARDebug::LogInfo("tag", "info {0}", 1);
  ARDebug::LogInfo("info {0}", 2);
  ARDebug::LogInfo(std::string("plain"));
  EXPECT_TRUE(log.lines().empty()) << "info lines are never written";

  ARDebug::LogWarning("{0}: value is {1}, while legal min value is {2}, max value is {3}", "GetTrackingState",
                      7, 0, 2);
  // A single string is taken as finished text: with no arguments to insert, its {0} must come out
  // literally.
  ARDebug::LogWarning(std::string("just a text {0}"));
  // Placeholders are chosen by index, so they may come in any order and repeat. Here 0 is "a" and
  // 1 is "b", while 5 has no argument and stays in the text as written.
  ARDebug::LogError("{1} before {0} and {0} again, {5} stays", "a", "b");
  // A bool is written as the capitalised word, not as 1 or the lower-case form.
  ARDebug::LogError("flag {0}", true);
  EXPECT_EQ(log.Warnings("GetTrackingState: value is 7, while legal min value is 0, max value is 2"), 1);
  EXPECT_EQ(log.Warnings("just a text {0}"), 1);
  EXPECT_EQ(log.Errors("b before a and a again, {5} stays"), 1);
  EXPECT_EQ(log.Errors("flag True"), 1);
  // Two warnings and two errors make four lines, so this also rules out a late info line or a
  // message written twice.
  EXPECT_EQ(log.lines().size(), 4u);
  EXPECT_STREQ(ARDebug::kDefaultTag, "trevane_vessa");
}

// The release runs when the guard goes out of scope, possibly while another exception is already
// unwinding the stack. A second exception leaving a destructor at that point would call
// std::terminate, so the guard has to turn the failure into a log line.
TEST(ScopedReleaseTest, AReleaseThatThrowsIsLoggedAndGoesNoFurther) {
  // A release function the engine library does not export: calling it throws the loader's error.
  static const platform::native::NativeFunction<void(VxArCamera*)> absentRelease(
      platform::native::kTrevaneEngineLibrary, "VxArCamera_releaseAbsent");
  // The first case throws an error whose text names the missing function, and that name must reach
  // the log. The second throws an int, which has no what() to print, so the fixed words take its
  // place.
  const struct {
    const char* name;
    std::function<void()> release;
    const char* logged;
  } cases[] = {
      {"a release the engine library lacks", [] { absentRelease(nullptr); }, "VxArCamera_releaseAbsent"},
      {"a throw of no standard error", [] { throw 7; }, "unknown error"},
  };
  for (const auto& c : cases) {
    for (bool unwinding : {false, true}) {
      LogCapture log;
      // The lambda bounds the guard's lifetime. The throw comes after the guard is constructed, so
      // in the unwinding run the release fails while runtime_error is in flight.
      auto scope = [&] {
        OrvaneARInternal::ScopedRelease guard("camera", c.release);
        if (unwinding) throw std::runtime_error("the query failed");
      };
      if (unwinding) {
        EXPECT_THROW(scope(), std::runtime_error) << c.name << ": the scope's own error reaches the caller";
      } else {
        EXPECT_NO_THROW(scope()) << c.name << ": a failing release does not end the call";
      }
      const auto lines = log.lines();
      ASSERT_EQ(lines.size(), 1u) << c.name << ": one line for the failed release";
      EXPECT_EQ(lines[0].type, platform::engine::LogType::Error) << c.name;
      // Calling rfind with start position 0 can match only at the beginning, so this tests a
      // prefix: the name given to the guard, then the fixed words.
      EXPECT_EQ(lines[0].message.rfind("camera release failed: ", 0), 0u) << lines[0].message;
      EXPECT_NE(lines[0].message.find(c.logged), std::string::npos) << lines[0].message;
    }
  }

  // The inner braces end both guards before the counter is read. Only the second guard adds to it,
  // giving 1; a result of 2 would mean that Dismiss had no effect.
  int releases = 0;
  {
    OrvaneARInternal::ScopedRelease kept("hit result", [&] { ++releases; });
    kept.Dismiss();
    OrvaneARInternal::ScopedRelease released("hit result", [&] { ++releases; });
  }
  EXPECT_EQ(releases, 1) << "a dismissed guard releases nothing; the other releases once";
}

}  // namespace
}  // namespace sdk_test
