# build_paths(TARGET NAME VALUE [NAME VALUE]...) gives TARGET's code the
# constants of testing/build_paths.h that it uses: each NAME with its VALUE, a
# path of this build or of the source tree (generator expressions allowed).
# They are defined in a small source of their own that CMake writes into the
# build folder. As compile definitions, the clone's paths would be part of how
# the compiler cache keys every source of the target, which each new clone would
# then compile again (scripts/compiler-cache).
function(build_paths target)
  set(definitions "")
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs name value)
    string(APPEND definitions "extern const char* const ${name} = \"${value}\";\n")
  endwhile()
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_build_paths.cpp")
  file(GENERATE OUTPUT "${source}" CONTENT
    "// The paths that ${target} uses, written by cmake/build_paths.cmake.\n#include \"testing/build_paths.h\"\n\nnamespace dstar {\n\n${definitions}\n} // namespace dstar\n")
  target_sources(${target} PRIVATE "${source}")
endfunction()
