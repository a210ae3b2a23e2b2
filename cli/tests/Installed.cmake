# Installs the whole build into a fresh prefix and runs the installed kh-cli, which
# must find its libraries there. Run by ctest with -DBUILD_DIR and -DPREFIX.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install failed: ${errors}")
endif()
set(ENV{LD_LIBRARY_PATH} "")
execute_process(COMMAND "${PREFIX}/bin/kh-cli" generate -n 2 -l 8
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE errors)
file(REMOVE_RECURSE "${PREFIX}")
if(NOT status EQUAL 0 OR NOT out MATCHES "^[0-9a-zA-Z]+\n[0-9a-zA-Z]+\n$")
  message(FATAL_ERROR "installed kh-cli failed (${status}): ${out}${errors}")
endif()
