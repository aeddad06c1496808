/*
 * Builds two partial key tables, each once on first use, for SimScenario::Keys() to merge with the
 * others. The root and the shared section stay open because each table knows only its own part,
 * while the entries inside are closed, so a misspelt key there is still refused.
 */
#include "app/SimScenarioKeys.h"

namespace vessa::app {

using K = platform::io::JsonShape;

const K& SimScenarioKeys::Taps() {
  static const K keys = [] {
    const K fraction = K::Number().AtLeast(0).AtMost(1).Expected("a fraction of the screen from 0 to 1");
    // Only the time is required, and it has no upper limit here, unlike SimScenario::Seconds().
    const K tap =
        K::Object({K::Required("t", K::Number().AtLeast(0).Expected("scenario seconds of 0 or more")),
                   K::Optional("x", fraction), K::Optional("y", fraction),
                   K::Optional("ui", K::Text().NotEmpty().Expected("the path of a UI element"))});
    return K::Object(
               {K::Optional(
                   "sim", K::Object({K::Optional("taps", K::List(tap).Expected("a list of taps"))}).Open())})
        .Open();
  }();
  return keys;
}

const K& SimScenarioKeys::Recognition() {
  static const K keys = [] {
    const K wholes = K::List(K::WholeOf<int>()).Expected("a list of whole numbers");
    // "region" alone makes a valid entry. The limit of "gateFails" is the largest 32-bit signed
    // value.
    const K entry = K::Object(
        {K::Required("region", K::Text().NotEmpty().Expected("the name of a region")),
         K::Optional("enteredBefore", K::Number().AtLeast(0).Expected("a number of seconds of 0 or more")),
         K::Optional("left", K::Boolean()),
         K::Optional("downloads", K::List(K::Text()).Expected("a list of file names")),
         K::Optional("gateFails", K::Whole(0, 2147483647)), K::Optional("detected2D", wholes),
         K::Optional("recognised3D", wholes),
         K::Optional("effectWithin", K::Number().Above(0).Expected("a positive number of metres")),
         K::Optional("reset", K::Boolean())});
    return K::Object({K::Optional("expect", K::Object({K::Optional("recognition", entry)}).Open())}).Open();
  }();
  return keys;
}

}  // namespace vessa::app
