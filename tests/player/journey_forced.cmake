# The default journey forces what chance would take hundreds of spins to bring, each spin printed as
# forced and counted, and on its last machine bets what the credits cover until they run out, then
# buys in the shop the spin button opens; with --no-force nothing is forced.
#   cmake -DSLOTGAME=path -DARGS="--seed 1 --spins 20" -P journey_forced.cmake
separate_arguments(args UNIX_COMMAND "${ARGS}")
function(run_journey out_var)
  execute_process(COMMAND ${SLOTGAME} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 300)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "slotgame ${ARGN} exited with ${rc}:\n${err}")
  endif()
  if(NOT out MATCHES "\njourney   credits check: [^\n]*the game server's profile [0-9,]+: ok\n")
    message(FATAL_ERROR "slotgame ${ARGN}: no journey credits check that is ok:\n${out}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

run_journey(out ${args})
foreach(expected
        "\nbonus     spin 3 \\(forced\\)  machine 0 "
        "\nspin    3  bet [0-9,]+  \\[[^\n]*\\]  forced  [^\n]*bonus game "
        "\nspin +[0-9]+  [^\n]*  multiplier wheel forced  "
        "\nmultiplier wheel: "
        "\nspin   30  [^\n]*  side feature forced  "
        "\ngift: box [0-9]+, "
        "\n\\[ *[0-9.]+ s\\] the bet raised to [0-9,]+, the most the credits of [0-9,]+ cover; "
        "\n\\[ *[0-9.]+ s\\] the credits ran out after [1-9][0-9]* spin\\(s\\) at [0-9,]+; the shop sold [1-9][0-9,]* credits, "
        "\nthe VIP store the slot screen opened: BUY NOW! "
        "\njourney   slot machines: 4[1-9] spins on 2 machine\\(s\\), 3 of them forced, ")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "slotgame ${ARGS}: no line matching \"${expected}\":\n${out}")
  endif()
endforeach()

run_journey(out ${args} --no-force)
if(out MATCHES "\\]  forced  |\\(forced\\)|side feature forced|multiplier wheel forced|the bet raised to" OR NOT out MATCHES "\njourney   slot machines: 20 spins on 1 machine\\(s\\), 0 of them forced, ")
  message(FATAL_ERROR "slotgame ${ARGS} --no-force forced something:\n${out}")
endif()
