# Content checks of the levels, run by `make test` through CTest:
#   level_validate      every content file of the levels is sound
#   level_baked         the baked templates equal a fresh bake of their sources
#   level_sources_stable the sources are in the layout the editor saves, so a save changes no byte
#   level_solve_NNN     the solver wins and loses level NNN by some order of moves, and outside the
#                       tutorials its key pins alone do not win it
#   level_replay_NNN    the recorded winning input of level NNN wins through the game's headless mode
# One entry per level, so `ctest -j` spreads the plays over the machine.
if(NOT TARGET kast-level)
    return()
endif()

set(KAST_LEVEL_CATALOGUE "${CMAKE_SOURCE_DIR}/content/levels/catalogue.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KAST_LEVEL_CATALOGUE}")
file(READ "${KAST_LEVEL_CATALOGUE}" _kast_catalogue)
string(JSON _kast_level_count ERROR_VARIABLE _kast_json_error LENGTH "${_kast_catalogue}" lstAllLevel)
if(_kast_json_error)
    message(WARNING "content/levels/catalogue.json cannot be read: ${_kast_json_error}")
    set(_kast_level_count 0)
endif()

set(_kast_level_env "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")

add_test(NAME level_validate COMMAND kast-level validate)
add_test(NAME level_baked COMMAND kast-level bake --check)
add_test(NAME level_sources_stable COMMAND kast-level format --check)
set_tests_properties(level_validate level_baked level_sources_stable PROPERTIES ENVIRONMENT "${_kast_level_env}" LABELS levels)

if(_kast_level_count GREATER 0)
    math(EXPR _kast_last "${_kast_level_count} - 1")
    foreach(i RANGE ${_kast_last})
        math(EXPR n "${i} + 1")
        string(JSON _file GET "${_kast_catalogue}" lstAllLevel ${i})
        get_filename_component(_stem "${_file}" NAME_WE)
        string(LENGTH "00${n}" _len)
        math(EXPR _from "${_len} - 3")
        string(SUBSTRING "00${n}" ${_from} 3 _nnn)
        # Each search plays its orders one after another; levels run side by side.
        add_test(NAME level_solve_${_nnn} COMMAND kast-level solve --level ${n} --jobs 1)
        add_test(NAME level_replay_${_nnn}
                 COMMAND kast --headless --level ${n} --seconds 60
                         --input "${CMAKE_SOURCE_DIR}/content/levels/solutions/${_stem}.txt")
        set_tests_properties(level_replay_${_nnn} PROPERTIES PASS_REGULAR_EXPRESSION "\"outcome\":\"win\"")
        set_tests_properties(level_solve_${_nnn} level_replay_${_nnn} PROPERTIES
                             ENVIRONMENT "${_kast_level_env}" LABELS levels TIMEOUT 600)
    endforeach()
endif()
