# Installs the build into PREFIX and plays level 1 from there, from another working folder, to
# show that an installed copy finds its own content: run by CTest as install_plays.
#   cmake -DBUILD=<build folder> -DPREFIX=<folder> -DSOLUTION=<input file> -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed")
endif()
execute_process(COMMAND "${PREFIX}/bin/kast" --verbose --headless --level 1 --input "${SOLUTION}"
                WORKING_DIRECTORY "${PREFIX}"
                RESULT_VARIABLE played OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${PREFIX}")
string(FIND "${err}" "content from ${PREFIX}/share/kast/content" found)
if(NOT played EQUAL 0 OR found EQUAL -1 OR NOT out MATCHES "\"outcome\":\"win\"")
    message(FATAL_ERROR "the installed game did not play its own content:\n${out}\n${err}")
endif()
message(STATUS "the installed game won level 1 from ${PREFIX}/share/kast/content")
