# Run by CPack once the files are staged and before they are packed: each
# program's debug information goes to a file of its own beside the package
# (gdb finds it by the build id), and the program is stripped as Debian's
# dh_strip strips: no symbols, no compiler comment, no notes but the ABI tag
# and the build id.
get_filename_component(debug_dir "${CPACK_GROWTH_DEBUG_FILE}" DIRECTORY)
foreach(name IN ITEMS growth growth-batch)
  set(program "${CPACK_TEMPORARY_DIRECTORY}/usr/bin/${name}")
  if(NOT EXISTS "${program}")
    message(FATAL_ERROR "StripForPackage: ${program} is not staged")
  endif()
  execute_process(COMMAND ${CPACK_GROWTH_OBJCOPY} --only-keep-debug --compress-debug-sections "${program}"
                          "${debug_dir}/${name}.debug" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CPACK_GROWTH_STRIP} --remove-section=.comment --remove-section=.note --strip-unneeded
                          "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
