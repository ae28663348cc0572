# Runs one fuzz target over its seeds and regressions, then fuzzes for $ENV{KAST_FUZZ_SECONDS}
# seconds (3 when unset). Fails when any input makes the target fail.
set(seconds $ENV{KAST_FUZZ_SECONDS})
if(NOT seconds)
    # The brief run of make test starts from the seeds alone, whatever longer runs found before.
    set(seconds 3)
    set(FOUND "${FOUND}-brief")
    file(REMOVE_RECURSE "${FOUND}")
    file(MAKE_DIRECTORY "${FOUND}")
endif()
set(dirs)
foreach(dir ${SEEDS})
    if(IS_DIRECTORY "${dir}")
        list(APPEND dirs "${dir}")
    endif()
endforeach()
execute_process(COMMAND "${FUZZER}" "${FOUND}" ${dirs} -max_total_time=${seconds} -timeout=25
                        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix=${CRASHES}/${NAME}-
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "fuzz target ${NAME} failed (${result}); the input is in ${CRASHES}")
endif()
