# CLI11 and nlohmann-json, from Debian's header-only packages. Their folder
# is copied into the build tree and included from there, so that no other
# header of the folder it was found in comes along: a cross build's root
# holds that system's C library headers beside them, which must not shadow
# the cross compiler's own. A cross build whose root lacks them (mingw-w64)
# takes the build machine's copies.
function(growth_header_only_library target header)
  get_filename_component(top ${header} DIRECTORY)
  find_path(${target}_FOUND_IN ${header})
  if(NOT ${target}_FOUND_IN)
    find_path(${target}_FOUND_IN ${header} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  endif()
  set(copy ${CMAKE_BINARY_DIR}/header-only/${target})
  file(COPY ${${target}_FOUND_IN}/${top} DESTINATION ${copy})
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${copy})
endfunction()

growth_header_only_library(cli11 CLI/CLI.hpp)
growth_header_only_library(nlohmann_json nlohmann/json.hpp)
