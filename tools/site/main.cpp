// vessa-site: builds the sample site from its site file.
//   vessa-site build <site.json> <out folder> <vessa-bundle>   writes descriptions, pictures, videos, the
//                                                             resource list and the bundles (see
//                                                             SiteGenerator.h); a stamp file last
//   vessa-site gps <zone> <easting> <northing>                 prints "latitude longitude" of a UTM point
//   vessa-site utm <zone> <latitude> <longitude>               prints "easting northing" of a GPS point
// Exit status 0 on success, 1 on a failure (reason on stderr), 2 on wrong usage.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/io/Files.h"
#include "tools/projection/UtmProjection.h"
#include "tools/site/SiteGenerator.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: vessa-site build <site.json> <out folder> <vessa-bundle>\n"
               "       vessa-site gps <zone> <easting> <northing>\n"
               "       vessa-site utm <zone> <latitude> <longitude>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using vessa::tools::UtmProjection;
  try {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "build" && argc == 5) {
      const std::filesystem::path out = argv[3];
      vessa::tools::SiteGenerator::FromFile(argv[2]).Generate(out, argv[4]);
      if (!platform::io::Files::WriteAtomically(out / "site.stamp",
                                                std::string("built from ") + argv[2] + "\n"))
        throw std::runtime_error("cannot write the stamp file");
      return 0;
    }
    if ((command == "gps" || command == "utm") && argc == 5) {
      const int zone = std::atoi(argv[2]);
      const double a = std::strtod(argv[3], nullptr), b = std::strtod(argv[4], nullptr);
      if (zone < 1 || zone > 60) return Usage();
      if (command == "gps") {
        const auto g = UtmProjection::ToGps({a, b}, zone);
        std::printf("%.8f %.8f\n", g.latitude, g.longitude);
      } else {
        const auto u = UtmProjection::ToUtm({a, b}, zone);
        std::printf("%.3f %.3f\n", u.easting, u.northing);
      }
      return 0;
    }
    return Usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vessa-site: %s\n", e.what());
    return 1;
  }
}
