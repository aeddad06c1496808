// Strict calls on host objects and classes: matching by name and boxed argument types, results, fields,
// construction, and the errors a caller catches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/host/HostArray.h"
#include "platform/host/HostCallRecorder.h"
#include "platform/host/HostClass.h"
#include "platform/host/HostError.h"
#include "platform/host/HostObject.h"
#include "platform/host/HostRegistry.h"
#include "platform/host/HostValue.h"

namespace platform::host {
namespace {

using ::testing::HasSubstr;

// Defines small host classes in the test and calls them by name with boxed values, checking that
// nothing is converted on the way. A call first looks for a method whose declared types match the
// boxed arguments, then runs its body, then checks the result against the declared type; each
// stage fails with its own error type. Fields and arrays hold to the same strictness. Most tests
// build their own classes, so members added in one do not show in another; the recorder in
// HostRegistry is shared and has to be taken out again. The byte array tests follow who owns the
// bytes after a move, a copy or a loan.
std::shared_ptr<HostClass> MakeMeter() {
  auto cls = HostClass::Create("com.example.Meter", {"com.example.Device"});
  cls->defineField("mLevel", HostType::Double(), 0.0);
  cls->defineField("mName", HostType::Text(), std::string("meter"));
  cls->defineMethod("setLevel", {HostType::Double()}, HostType::Void(),
                    [](HostObject& self, const HostArgs& a) {
                      // The arguments were matched before the body runs, so a[0] exists and is a
                      // boxed double, which is what the field accepts.
                      self.setField("mLevel", a[0]);
                      return HostValue();
                    });
  cls->defineMethod("getLevel", {}, HostType::Double(),
                    [](HostObject& self, const HostArgs&) { return self.getField("mLevel"); });
  // Overloads of one name: the boxed type picks the method.
  cls->defineMethod("describe", {HostType::Int()}, HostType::Text(), [](HostObject&, const HostArgs& a) {
    return HostValue("int " + std::to_string(a[0].asInt()));
  });
  cls->defineMethod("describe", {HostType::Text()}, HostType::Text(),
                    [](HostObject&, const HostArgs& a) { return HostValue("text " + a[0].asText()); });
  return cls;
}

struct ArgCase {
  // Also the type name expected in the error text: the float row must produce "setLevel(float)",
  // and a null argument is listed as "null".
  const char* label;
  HostValue arg;
  bool accepted;
};

TEST(HostCall, DoubleParameterAcceptsOnlyABoxedDouble) {
  auto meter = HostObject::Create(MakeMeter());
  const ArgCase cases[] = {
      {"double", HostValue(2.5), true},
      {"float", HostValue(2.5f), false},
      {"int", HostValue(std::int32_t{2}), false},
      {"long", HostValue(std::int64_t{2}), false},
      {"boolean", HostValue(true), false},
      {"String", HostValue("2.5"), false},
      {"null", HostValue(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.accepted) {
      EXPECT_NO_THROW(meter->call("setLevel", {c.arg}));
    } else {
      // Written as try and catch because the message is examined, not just the type of the error.
      try {
        meter->call("setLevel", {c.arg});
        // Records the failure without leaving the test, so the remaining types are still tried.
        ADD_FAILURE() << "a " << c.label << " must not match a double parameter";
      } catch (const HostNoSuchMethodError& e) {
        EXPECT_THAT(e.what(), HasSubstr("setLevel(" + std::string(c.label) + ")"))
            << "the error must name the method and the argument types";
        EXPECT_THAT(e.what(), HasSubstr("void setLevel(double)")) << "the error must name the declared types";
        EXPECT_THAT(e.what(), HasSubstr("com.example.Meter"));
      }
    }
  }
  // The double row comes first and set 2.5. The refused calls after it must not have changed the
  // field.
  EXPECT_EQ(meter->call("getLevel").asDouble(), 2.5);
}

TEST(HostCall, WrongArgumentCountAndUnknownMethodFail) {
  auto meter = HostObject::Create(MakeMeter());
  EXPECT_THROW(meter->call("setLevel", {}), HostNoSuchMethodError);
  EXPECT_THROW(meter->call("setLevel", {1.0, 2.0}), HostNoSuchMethodError);
  try {
    meter->call("reset", {HostValue(1.0)});
    FAIL() << "an unknown method must fail";
  } catch (const HostNoSuchMethodError& e) {
    EXPECT_THAT(e.what(), HasSubstr("reset(double)"));
  }
}

TEST(HostCall, OverloadIsChosenByBoxedType) {
  auto meter = HostObject::Create(MakeMeter());
  // The explicit int32_t fixes which box is made, and with it which overload is chosen.
  EXPECT_EQ(meter->call("describe", {std::int32_t{3}}).asText(), "int 3");
  EXPECT_EQ(meter->call("describe", {"x"}).asText(), "text x");
  EXPECT_THROW(meter->call("describe", {std::int64_t{3}}), HostNoSuchMethodError) << "a long is not an int";
}

TEST(HostCall, CallOnAMissingObjectIsACatchableHostError) {
  HostValue missing;  // e.g. a static field the host left null
  EXPECT_THROW(missing.call("getLevel"), HostNullObjectError);
  EXPECT_THROW(missing.getField("mLevel"), HostNullObjectError);
  try {
    // Caught by the base type here, as a caller would who handles all host failures in one place.
    missing.call("setLevel", {1.0});
  } catch (const HostError& e) {
    EXPECT_THAT(e.what(), HasSubstr("setLevel(double)")) << "the error names the call that failed";
    return;
  }
  // Reached only when the call returned normally, since the handler above leaves the test.
  FAIL() << "a call on a null object must raise a HostError";
}

TEST(HostCall, UnboxingIsStrict) {
  const HostValue f(1.5f);
  EXPECT_EQ(f.asFloat(), 1.5f);
  EXPECT_THROW(f.asDouble(), HostTypeError) << "a float result is not read as a double";
  EXPECT_THROW(HostValue(std::int32_t{1}).asLong(), HostTypeError);
  EXPECT_THROW(HostValue().asText(), HostTypeError) << "null is not a text";
  // Unlike asText, asObject accepts null and answers with an empty pointer; it throws only for a
  // value of another kind.
  EXPECT_EQ(HostValue().asObject(), nullptr) << "null is a missing object";
  EXPECT_THROW(HostValue(1.0).asObject(), HostTypeError);
}

TEST(HostCall, FieldsAreTyped) {
  auto meter = HostObject::Create(MakeMeter());
  EXPECT_EQ(meter->getField("mName").asText(), "meter") << "fields start at their declared initial value";
  meter->setField("mName", HostValue());  // reference fields take null
  EXPECT_TRUE(meter->getField("mName").isNull());
  // Even a float, which would fit into a double without loss, is refused.
  EXPECT_THROW(meter->setField("mLevel", 1.0f), HostTypeError);
  EXPECT_THROW(meter->setField("mLevel", HostValue()), HostTypeError) << "a double field takes no null";
  EXPECT_THROW(meter->getField("mMissing"), HostNoSuchFieldError);
}

TEST(HostCall, ResultIsCheckedAgainstTheDeclaredType) {
  auto cls = HostClass::Create("com.example.Liar");
  // Declared as int but answering with a double, so the arguments match and the error can come
  // only from the check of the result.
  cls->defineMethod("count", {}, HostType::Int(),
                    [](HostObject&, const HostArgs&) { return HostValue(1.0); });
  auto obj = HostObject::Create(cls);
  EXPECT_THROW(obj->call("count"), HostTypeError) << "a host method must answer its declared type";
}

TEST(HostCall, ForeignExceptionsOfTheHostBecomeHostErrors) {
  auto cls = HostClass::Create("com.example.Broken");
  // The body throws an ordinary C++ exception. The caller must see a host error that still carries
  // its text.
  cls->defineStaticMethod("run", {}, HostType::Void(),
                          [](const HostArgs&) -> HostValue { throw std::runtime_error("disk full"); });
  try {
    cls->callStatic("run");
    FAIL();
  } catch (const HostRaisedError& e) {
    EXPECT_THAT(e.what(), HasSubstr("disk full"));
  }
}

TEST(HostCall, StaticsAndConstruction) {
  auto cls = MakeMeter();
  cls->defineStaticField("sCount", HostType::Int(), std::int32_t{0});
  cls->defineStaticMethod("twice", {HostType::Long()}, HostType::Long(),
                          [](const HostArgs& a) { return HostValue(a[0].asLong() * 2); });
  EXPECT_EQ(cls->callStatic("twice", {std::int64_t{21}}).asLong(), 42);
  // An int is not widened to the declared long, although its value would fit.
  EXPECT_THROW(cls->callStatic("twice", {std::int32_t{21}}), HostNoSuchMethodError);
  cls->setStatic("sCount", std::int32_t{5});
  EXPECT_EQ(cls->getStatic("sCount").asInt(), 5);
  EXPECT_THROW(cls->setStatic("sCount", std::int64_t{5}), HostTypeError);
  EXPECT_THROW(cls->getStatic("sOther"), HostNoSuchFieldError);

  // Without a declared constructor only the no-argument one exists.
  EXPECT_EQ(cls->newInstance()->className(), "com.example.Meter");
  // Must come before the constructor is defined below, which makes the same argument valid.
  EXPECT_THROW(cls->newInstance({1.0}), HostNoSuchMethodError);
  cls->defineConstructor({HostType::Double()},
                         [](HostObject& self, const HostArgs& a) { self.setField("mLevel", a[0]); });
  EXPECT_EQ(cls->newInstance({7.0})->call("getLevel").asDouble(), 7.0);
  EXPECT_THROW(cls->newInstance({7.0f}), HostNoSuchMethodError);
}

TEST(HostCall, ObjectParametersMatchByClassOrSupertype) {
  auto meter = HostObject::Create(MakeMeter());
  auto other = HostObject::Create(HostClass::Create("com.example.Other"));
  auto user = HostClass::Create("com.example.User");
  // No class of this name is created in the test: the match rests on the name that MakeMeter lists
  // as a supertype.
  user->defineStaticMethod("use", {HostType::Object("com.example.Device")}, HostType::Bool(),
                           [](const HostArgs& a) { return HostValue(!a[0].isNull()); });
  EXPECT_TRUE(user->callStatic("use", {meter}).asBool()) << "an object answers to its declared supertypes";
  // A null matches here because the parameter is an object type, while a double parameter refuses
  // it.
  EXPECT_FALSE(user->callStatic("use", {HostValue()}).asBool()) << "null goes where an object goes";
  EXPECT_THROW(user->callStatic("use", {other}), HostNoSuchMethodError);
  EXPECT_THROW(user->callStatic("use", {"text"}), HostNoSuchMethodError);
}

TEST(HostCall, ArraysAreTypedAndBounded) {
  auto a = HostArray::Create(HostType::Double(), 3);
  EXPECT_EQ(a->get(2).asDouble(), 0.0) << "primitive elements start at zero";
  a->set(1, 4.5);
  EXPECT_EQ(a->get(1).asDouble(), 4.5);
  EXPECT_THROW(a->set(1, 4.5f), HostTypeError);
  // Three elements have the indices 0 to 2, so 3 is the first one out of range.
  EXPECT_THROW(a->get(3), HostIndexError);
  auto objs = HostArray::Create(HostType::Object("com.example.Meter"), 2);
  EXPECT_TRUE(objs->get(0).isNull()) << "object elements start null";
  // The element type is checked on every store, not only when the array is passed to a method.
  EXPECT_THROW(objs->set(0, HostObject::Create(HostClass::Create("com.example.Other"))), HostTypeError);

  auto user = HostClass::Create("com.example.Filler");
  user->defineStaticMethod("fill",
                           {HostType::ArrayOf(HostType::Object("com.example.Meter")), HostType::Int()},
                           HostType::Int(), [](const HostArgs& args) { return args[1]; });
  EXPECT_EQ(user->callStatic("fill", {objs, std::int32_t{2}}).asInt(), 2);
  // Both arguments are in place and the int is right, so only the element type of the array,
  // double instead of an object, can cause the refusal.
  EXPECT_THROW(user->callStatic("fill", {a, std::int32_t{2}}), HostNoSuchMethodError)
      << "an array of another element type does not match";
}

// Taking the bytes of an answer moves them out only when nothing else can see the array: a value that shares
// it, or an array the caller handed in, must keep its bytes.
TEST(HostCall, TakingBytesLeavesEveryOtherHolderItsBytes) {
  const HostBytes bytes(5000, 7);
  {
    HostValue answer{HostBytes(bytes)};
    // The address is noted before the bytes are taken. Comparing it afterwards tells a handover
    // from a copy, which equal contents could not.
    const std::uint8_t* array = answer.asBytes().data();
    HostBytes taken = std::move(answer).takeBytes();
    EXPECT_EQ(taken, bytes);
    EXPECT_EQ(taken.data(), array) << "the only holder of an array it made hands the array over";
  }
  {
    HostValue answer{HostBytes(bytes)};
    const HostValue kept = answer;  // a record of the call, say
    HostBytes taken = std::move(answer).takeBytes();
    EXPECT_EQ(taken, bytes);
    EXPECT_EQ(kept.asBytes(), bytes) << "a value sharing the array keeps its bytes";
  }
  {
    auto callers = std::make_shared<const HostBytes>(bytes);
    HostValue answer(callers);
    // Leaves the value as the last holder. The array was created as a const object, and moving out
    // of it would be undefined behaviour even then, so only the contents are checked here, not the
    // address.
    callers.reset();
    const HostBytes taken = std::move(answer).takeBytes();
    EXPECT_EQ(taken, bytes);
  }
  {
    const auto callers = std::make_shared<const HostBytes>(bytes);
    HostValue answer(callers);
    EXPECT_EQ(std::move(answer).takeBytes(), bytes);
    EXPECT_EQ(*callers, bytes) << "an array the caller handed in is never moved out of";
  }
  EXPECT_THROW(HostValue(std::int32_t{1}).takeBytes(), HostTypeError) << "taking is as strict as asBytes()";
  EXPECT_THROW(HostValue().takeBytes(), HostTypeError) << "null is not a byte array";
}

// Lent bytes are read in place during the call; whatever keeps the value past it (a record, a copy, a
// shared pointer) must hold bytes of its own, unchanged when the caller's array changes or goes.
TEST(HostCall, LentBytesAreReadInPlaceAndEveryCopyOwnsItsBytes) {
  auto cls = HostClass::Create("com.example.Lender");
  const std::uint8_t* seen = nullptr;
  HostValue keptByTheHost;
  cls->defineStaticMethod("size", {HostType::Bytes()}, HostType::Int(), [&](const HostArgs& a) {
    // Only the address is kept, to be compared while the lent array still exists.
    seen = a[0].asBytes().data();
    // The copy is made during the call, while the lent bytes are still valid, and it has to own
    // its bytes from then on.
    keptByTheHost = a[0];
    return HostValue(static_cast<std::int32_t>(a[0].asBytes().size()));
  });
  auto recorder = std::make_shared<HostCallRecorder>();
  // The registry is shared by the whole process, so the recorder is removed after the call;
  // otherwise calls made by later tests would be recorded too.
  HostRegistry::Instance().setRecorder(recorder);
  // On the heap, so that the test can destroy the lender's array before the copies are read.
  auto frame = std::make_unique<HostBytes>(3000, 9);
  std::shared_ptr<const HostBytes> shared;
  {
    // The block ends the life of the borrowed value before the array it refers to is changed and
    // freed.
    HostArgs args;
    args.push_back(HostValue::Borrowed(*frame));
    shared = args[0].sharedBytes();
    EXPECT_EQ(cls->callStatic("size", args).asInt(), 3000);
  }
  HostRegistry::Instance().setRecorder(nullptr);
  EXPECT_EQ(seen, frame->data()) << "the host reads the lent bytes where they are";

  // Changing the bytes before freeing them exposes a holder that still points at the lender's
  // array: it could show ones instead of nines.
  std::fill(frame->begin(), frame->end(), std::uint8_t{1});
  frame.reset();
  const HostBytes original(3000, 9);
  EXPECT_EQ(keptByTheHost.asBytes(), original) << "a copy the host kept owns its bytes";
  EXPECT_EQ(*shared, original) << "a shared pointer to lent bytes owns its bytes";
  const auto calls = recorder->callsOf("size");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args[0].asBytes(), original) << "the record of the call owns its bytes";
  // Comes last because taking may move the bytes out of keptByTheHost, which is compared above.
  EXPECT_EQ(std::move(keptByTheHost).takeBytes(), original);
}

TEST(HostCall, ValuesCompareAndPrint) {
  // Widening 5.6f to double keeps the float's rounding error, so it equals this long decimal and
  // not 5.6.
  EXPECT_EQ(HostValue(5.599999904632568), HostValue(static_cast<double>(5.6f)));
  // The number is the same but the boxes differ, and the type is part of equality.
  EXPECT_NE(HostValue(1.0), HostValue(1.0f));
  EXPECT_EQ(HostValue(HostBytes{1, 2}), HostValue(HostBytes{1, 2})) << "byte arrays compare by content";
  EXPECT_EQ(HostValue(5.599999904632568).toString(), "5.599999904632568 (double)");
  // Texts are quoted and every argument carries its type, so an int 9 and a text "9" look
  // different in a message.
  EXPECT_EQ(DescribeCall("fireErrors", {std::int32_t{9}, "x"}), "fireErrors(9 (int), \"x\" (String))");
}

}  // namespace
}  // namespace platform::host
