# Plays the quick session twice; both runs must pass and print the same
# transcript, line for line. The transcript must also show the starts the
# way the stand-in server saw them, each fault met and recovered from, and no secret may reach either the
# transcript or the log.
execute_process(COMMAND ${RUNNER} --quick OUTPUT_VARIABLE first ERROR_VARIABLE firstLog RESULT_VARIABLE rc1)
execute_process(COMMAND ${RUNNER} --quick OUTPUT_VARIABLE second ERROR_VARIABLE secondLog RESULT_VARIABLE rc2)
if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0)
    message(FATAL_ERROR "session failed (${rc1}, ${rc2}):\n${first}\n--- log\n${firstLog}")
endif()
if(NOT first STREQUAL second)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/first.txt "${first}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/second.txt "${second}")
    message(FATAL_ERROR "the two runs printed different transcripts:\n--- first\n${first}\n--- second\n${second}")
endif()

function(count_lines text pattern out)
    string(REGEX MATCHALL "${pattern}" found "${text}")
    list(LENGTH found n)
    set(${out} ${n} PARENT_SCOPE)
endfunction()

# One sign-up on the first start; a log-in on each start of the home (the
# two starts of the app, the two the error scene's OK makes, the ways home
# from the scouting, the visit, the raid and its two replays, the war raid
# and its replay, the challenge raid and its replay, the defense's replay, and the three homes
# the first start rebuilds: two language switches and a map slot loaded);
# each of those homes loaded.
count_lines("${first}" "server <- signup " signups)
count_lines("${first}" "server <- login " logins)
count_lines("${first}" "event: SetupHomeComplete" homes)
if(NOT signups EQUAL 1 OR NOT logins EQUAL 17 OR NOT homes EQUAL 17)
    message(FATAL_ERROR "expected 1 sign-up, 17 log-ins and 17 loaded homes; "
                        "saw ${signups}, ${logins} and ${homes}:\n${first}")
endif()

# Each fault of the stand-in server met once, each followed by a check that
# the game and the server agree.
foreach(fault "close connection" "stall" "status 500" "not JSON" "maintenance")
    count_lines("${first}" "fault: ${fault}\n" n)
    if(NOT n EQUAL 1)
        message(FATAL_ERROR "expected the fault \"${fault}\" once; saw it ${n} times:\n${first}")
    endif()
endforeach()
count_lines("${first}" "money, oil, gems and buildings as on the server" agreements)
if(NOT agreements EQUAL 5)
    message(FATAL_ERROR "expected 5 checks of the game against the server; saw ${agreements}:\n${first}")
endif()

# Request bodies carry the password ("p=") and the token ("t="); neither may
# be printed anywhere.
foreach(secret "p=" "t=")
    foreach(text first firstLog)
        string(FIND "${${text}}" "&${secret}" at)
        if(NOT at EQUAL -1)
            message(FATAL_ERROR "\"&${secret}\" printed in the ${text} output")
        endif()
    endforeach()
endforeach()
message(STATUS "${first}")
