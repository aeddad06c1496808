# Outside libraries, all from Debian packages (scripts/setup installs them).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(pugixml REQUIRED)
find_package(PNG REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(fmt REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# Bullet ships single- and double-precision builds side by side; we use the single-precision one.
find_package(Bullet REQUIRED CONFIG)
add_library(vessa_bullet INTERFACE)
target_include_directories(vessa_bullet SYSTEM INTERFACE ${BULLET_ROOT_DIR}/${BULLET_INCLUDE_DIR})
target_link_libraries(vessa_bullet INTERFACE BulletDynamics BulletCollision LinearMath)
add_library(vessa::bullet ALIAS vessa_bullet)

# Embree answers ray casts against static meshes (and is the reference of the ray-cast benchmark).
find_package(embree 3 REQUIRED CONFIG)
add_library(vessa_embree INTERFACE)
target_link_libraries(vessa_embree INTERFACE embree)
add_library(vessa::embree ALIAS vessa_embree)
