# Compiler and linker options for everything in the project.

set(ISLAND_SANITIZERS "" CACHE STRING "The value of -fsanitize=, or empty")
option(ISLAND_FUZZ "Build the fuzz targets" OFF)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
set(CMAKE_OPTIMIZE_DEPENDENCIES ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
# A program finds the libraries it was built with beside it, in ../lib, so that a copy of a build's two folders runs
# the code that it was built from, wherever it is put.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

find_program(CCACHE ccache)
if(CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      env CCACHE_DEPEND=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
endif()

# Client and server must compute the same numbers: integers wrap, and no multiply-add is fused.
add_compile_options(-fwrapv -ffp-contract=off)
add_compile_options(-Wall -Wextra -Werror -Wno-unused-parameter -Wno-missing-field-initializers)
add_compile_options(-Wno-deprecated-declarations)  # this standard library's own stable_sort trips it
add_compile_options(-ftls-model=initial-exec "SHELL:-Xclang -fno-pch-timestamp")

# Classes register themselves, so a library is needed even when no symbol of it is named. Each segment starts on a page
# of its own: without that, this mold can place the read-only-after-relocation range a few bytes into the code segment,
# and the loader refuses the program ("cannot apply additional memory protection after relocation").
add_link_options(-fuse-ld=mold LINKER:--no-as-needed LINKER:-z,separate-loadable-segments)

if(ISLAND_SANITIZERS)
  add_compile_options(-fsanitize=${ISLAND_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ISLAND_SANITIZERS})
else()
  add_link_options(LINKER:--no-undefined)
endif()
