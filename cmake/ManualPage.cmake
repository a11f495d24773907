# growth_manual_page(NAME TARGET): NAME.1 from NAME.1.in with the release's
# version and date, compressed as Debian keeps manual pages (no name or time
# in the gzip header) into NAME.1.gz in the current binary folder, made by
# TARGET with every build.
function(growth_manual_page name target)
  configure_file(${name}.1.in ${name}.1 @ONLY)
  add_custom_command(OUTPUT ${name}.1.gz
                     COMMAND sh -c "gzip -9nc ${name}.1 > ${name}.1.gz"
                     DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${name}.1
                     VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${name}.1.gz)
endfunction()
