# Third-party libraries, all from the packages in packages.txt. Header-only ones need no entry.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_package(GTest REQUIRED)
find_package(box2d REQUIRED)
find_package(fmt REQUIRED)
find_package(simdjson REQUIRED)
find_package(spdlog REQUIRED)

pkg_check_modules(clipper REQUIRED IMPORTED_TARGET polyclipping)
pkg_check_modules(crypto REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(curl REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(freetype REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(gles REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(icu REQUIRED IMPORTED_TARGET icu-uc)
pkg_check_modules(protobuf REQUIRED IMPORTED_TARGET protobuf)
pkg_check_modules(sdl REQUIRED IMPORTED_TARGET sdl2 SDL2_image SDL2_mixer)
pkg_check_modules(sqlite REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(zip REQUIRED IMPORTED_TARGET libzip)

# Recast and Detour ship neither a CMake package nor a pkg-config file.
find_path(recast_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
find_library(recast_LIBRARY Recast REQUIRED)
find_library(detour_LIBRARY Detour REQUIRED)
add_library(recast::navigation INTERFACE IMPORTED)
target_include_directories(recast::navigation INTERFACE ${recast_INCLUDE_DIR})
target_link_libraries(recast::navigation INTERFACE ${recast_LIBRARY} ${detour_LIBRARY})

# SDL's -pthread and feature macros would not match the precompiled header that all tests share.
set_target_properties(PkgConfig::sdl PROPERTIES INTERFACE_COMPILE_OPTIONS "")

# What every program allocates through: a size-class allocator, which keeps objects of one size together and reuses
# freed blocks without merging them, where the C library's scatters the objects of a large structure among free
# blocks of every size. Each program links it itself, so that its malloc comes before the C library's in the order
# the whole process looks symbols up. A sanitizer brings its own allocator.
add_library(island_allocator INTERFACE)
if(NOT ISLAND_SANITIZERS)
  pkg_check_modules(jemalloc REQUIRED IMPORTED_TARGET jemalloc)
  target_link_libraries(island_allocator INTERFACE PkgConfig::jemalloc)
endif()
