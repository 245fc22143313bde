# How libraries and test programs are put together.

set(ISLAND_BATCH_SIZE 12)

# Adds sources to a target, compiled in batches: neighbours in one folder share a translation unit.
function(island_batched_sources target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  foreach(source IN LISTS ARGN)
    cmake_path(GET source PARENT_PATH folder)
    cmake_path(RELATIVE_PATH folder BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    string(MAKE_C_IDENTIFIER "${folder}" folder)
    if(NOT DEFINED count_${folder})
      set(count_${folder} 0)
    endif()
    math(EXPR batch "${count_${folder}} / ${ISLAND_BATCH_SIZE}")
    math(EXPR count_${folder} "${count_${folder}} + 1")
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${folder}_${batch})
  endforeach()
  target_sources(${target} PRIVATE ${ARGN})
endfunction()

# island_library(NAME [LABEL label] [USES our libraries...] [LINKS third-party libraries...])
# Builds every .cpp below the current folder into a shared library, with its common.h precompiled. The label (by default
# the name) is what the type registry knows the library's types by: it is stored in records, ranks the registry and
# orders the creation of singletons, so a library split off another keeps the other's label.
function(island_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL" "USES;LINKS")
  if(NOT arg_LABEL)
    set(arg_LABEL ${name})
  endif()
  set_property(GLOBAL PROPERTY island_uses_${name} ${arg_USES})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${arg_USES})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    return()
  endif()
  add_library(${name} SHARED)
  set_target_properties(${name} PROPERTIES OUTPUT_NAME island-${name})
  island_batched_sources(${name} ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_compile_definitions(${name} PRIVATE ISLAND_LIBRARY="${arg_LABEL}")
  target_precompile_headers(${name} PRIVATE common.h)
  target_link_libraries(${name} PUBLIC ${arg_USES} PRIVATE ${arg_LINKS})
endfunction()

# A test, benchmark or fuzz program over a library and its fixtures. It is compiled like the support code, so that all
# of them share one precompiled header.
function(island_checking_program target library)
  add_executable(${target})
  island_batched_sources(${target} ${ARGN})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF ENABLE_EXPORTS OFF)
  target_compile_options(${target} PRIVATE -fPIC)
  target_precompile_headers(${target} REUSE_FROM support_main)
  target_link_libraries(${target} PRIVATE island_allocator support_${library})
endfunction()

# Sets `out` to the folders below the current one that hold a file matching `pattern`, as relative paths.
function(island_folders_with out pattern)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${pattern})
  list(TRANSFORM files REPLACE "/[^/]*$" "")
  list(REMOVE_DUPLICATES files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()
