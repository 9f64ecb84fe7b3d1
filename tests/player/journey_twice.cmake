# The headless game's journey played twice with one seed: both runs must succeed (the journey's
# credits check against the game server's copy included) and print the same lines, but for the
# guest id, which is drawn from entropy, and the local server's port; and every picture the journey
# asked for has its size in the placeholder manifest.
#   cmake -DSLOTGAME=path -DARGS="--seed 3 --spins 5" -DOUT=dir -P journey_twice.cmake
separate_arguments(args UNIX_COMMAND "${ARGS}")
foreach(run 1 2)
  execute_process(COMMAND ${SLOTGAME} ${args} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc
                  TIMEOUT 300)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run ${run} of slotgame ${ARGS} exited with ${rc}:\n${err}")
  endif()
  if(NOT out MATCHES "\njourney   credits check: [^\n]*the game server's profile [0-9,]+: ok\n")
    message(FATAL_ERROR "run ${run}: no journey credits check that is ok against the server's copy:\n${out}")
  endif()
  if(NOT out MATCHES "\njourney   pictures: every one the game asked for is in the placeholder manifest\n")
    message(FATAL_ERROR "run ${run}: pictures the placeholder manifest lacks:\n${out}")
  endif()
  string(REGEX REPLACE "127\\.0\\.0\\.1:[0-9]+" "127.0.0.1:PORT" out "${out}")
  string(REGEX REPLACE "(player |guest)[0-9]+" "\\1ID" out "${out}")
  file(WRITE "${OUT}/journey-${run}.txt" "${out}")
  set(out${run} "${out}")
endforeach()
if(NOT out1 STREQUAL out2)
  message(FATAL_ERROR "the two runs of slotgame ${ARGS} printed different lines: "
                      "diff ${OUT}/journey-1.txt ${OUT}/journey-2.txt")
endif()
