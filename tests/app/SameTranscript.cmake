# Plays the quick session twice; both runs must pass and print the same
# transcript, line for line.
execute_process(COMMAND ${RUNNER} --quick OUTPUT_VARIABLE first RESULT_VARIABLE rc1)
execute_process(COMMAND ${RUNNER} --quick OUTPUT_VARIABLE second RESULT_VARIABLE rc2)
if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0)
    message(FATAL_ERROR "session failed (${rc1}, ${rc2}):\n${first}")
endif()
if(NOT first STREQUAL second)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/first.txt "${first}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/second.txt "${second}")
    message(FATAL_ERROR "the two runs printed different transcripts:\n--- first\n${first}\n--- second\n${second}")
endif()
message(STATUS "${first}")
