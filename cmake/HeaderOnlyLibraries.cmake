# CLI11 and nlohmann-json, from Debian's header-only packages. A cross build
# whose root lacks them (mingw-w64) takes the build machine's copies, copied
# into the build tree so that no other header of the build machine comes along.
function(growth_header_only_library target header)
  find_path(${target}_DIR ${header})
  if(NOT ${target}_DIR)
    find_path(${target}_HOST_DIR ${header} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    get_filename_component(top ${header} DIRECTORY)
    set(copy ${CMAKE_BINARY_DIR}/header-only/${target})
    file(COPY ${${target}_HOST_DIR}/${top} DESTINATION ${copy})
    set(${target}_DIR ${copy} CACHE PATH "" FORCE)
  endif()
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${${target}_DIR})
endfunction()

growth_header_only_library(cli11 CLI/CLI.hpp)
growth_header_only_library(nlohmann_json nlohmann/json.hpp)
