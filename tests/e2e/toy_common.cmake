# Shared by the toy and whole-game play tests and the review pictures: the player's script and the
# program's run.
#   PLAYER, PROGRAM, RESOURCES, WORK, SEED, SIZE must be set; LEVEL names the toy, and without it
#   both start the whole game on the loading screen (TOYS, if set, gives the player the toys' order).

include(${CMAKE_CURRENT_LIST_DIR}/../../content/ToyList.cmake)

# The start both are given: the toy, or the whole game.
function(toy_start out)
  if(LEVEL)
    set(${out} --level ${LEVEL} PARENT_SCOPE)
  elseif(TOYS)
    set(${out} --toys ${TOYS} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Lets toy_player play the toy from task 1 (or the whole game); writes ${WORK}/touches.txt and its own
# ${WORK}/player.jsonl.
function(toy_play)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK}/player-data ${WORK}/program-data)
  toy_start(start)
  execute_process(COMMAND ${PLAYER} ${start} --seed ${SEED} --size ${SIZE} --resources ${RESOURCES}
                          --data-dir ${WORK}/player-data --script ${WORK}/touches.txt --event-log ${WORK}/player.jsonl
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${LEVEL} ${SIZE}: the player stopped (${status}):\n${err}")
  endif()
endfunction()

# The value of a "# NAME value" header line of the script (a number, or words with `TEXT`).
function(toy_header name out)
  file(STRINGS ${WORK}/touches.txt line REGEX "^# ${name} " LIMIT_COUNT 1)
  set(value "[0-9.]+")
  if(ARGV2 STREQUAL "TEXT")
    set(value ".+")
  endif()
  if(NOT line MATCHES "^# ${name} (${value})$")
    message(FATAL_ERROR "${WORK}/touches.txt: no '# ${name}' line")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Runs the program on the script with the same seed and size; writes ${WORK}/program.jsonl.
function(toy_replay)
  toy_header(quit-at quit)
  set(start)
  if(LEVEL)
    set(start --level ${LEVEL})
  endif()
  execute_process(COMMAND ${PROGRAM} --headless --seed ${SEED} --size ${SIZE} ${start} --resources ${RESOURCES}
                          --data-dir ${WORK}/program-data --event-log ${WORK}/program.jsonl
                          --touch-script ${WORK}/touches.txt --quit-at ${quit} ${ARGN}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${LEVEL} ${SIZE}: the program ended with status ${status}:\n${err}")
  endif()
endfunction()

# The lines of an event log that say what the game did (no engine log lines), up to the screen that
# came after the wrapping task (all of them for the whole game).
function(toy_game_lines log out)
  file(STRINGS ${log} lines REGEX "\"type\":\"(scene|sound|music|analytics|touch)\"")
  if(NOT LEVEL)
    set(${out} "${lines}" PARENT_SCOPE)
    return()
  endif()
  set(kept)
  set(wrapped FALSE)
  foreach(line IN LISTS lines)
    list(APPEND kept "${line}")
    if(line MATCHES "\"event\":\"GAME_TASK4_COMPLETED\"")
      set(wrapped TRUE)
    elseif(wrapped AND line MATCHES "\"type\":\"scene\"")
      break()
    endif()
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# Fails when the program's run is not the session the player played.
function(toy_expect_same_session)
  toy_game_lines(${WORK}/player.jsonl played)
  toy_game_lines(${WORK}/program.jsonl replayed)
  string(JOIN "\n" a ${played})
  string(JOIN "\n" b ${replayed})
  if(a STREQUAL b)
    return()
  endif()
  list(LENGTH played n)
  list(LENGTH replayed m)
  set(i 0)
  foreach(line IN LISTS played)
    if(i EQUAL m)
      break()
    endif()
    list(GET replayed ${i} other)
    if(NOT line STREQUAL other)
      message(FATAL_ERROR "${LEVEL} ${SIZE}: the replay went another way than the player's session:\n"
                          "  played:   ${line}\n  replayed: ${other}\n(${WORK}/player.jsonl, ${WORK}/program.jsonl)")
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
  message(FATAL_ERROR "${LEVEL} ${SIZE}: the replay has ${m} game lines up to the screen after the wrapping, "
                      "the session ${n} (${WORK}/player.jsonl, ${WORK}/program.jsonl)")
endfunction()

# Replays the script with a screenshot at every moment the player marked, written as
# ${WORK}/<number>-<label>.png numbered from `first` in the script's order, and checks that drawing
# did not change the session.
function(toy_replay_with_shots first)
  file(STRINGS ${WORK}/touches.txt marks REGEX "^# shot ")
  set(shots)
  set(n ${first})
  foreach(mark IN LISTS marks)
    string(REGEX MATCH "^# shot ([0-9.]+) (.+)$" _ "${mark}")
    list(APPEND shots --screenshot ${CMAKE_MATCH_1}:${WORK}/${n}-${CMAKE_MATCH_2}.png)
    math(EXPR n "${n} + 1")
  endforeach()
  toy_replay(${shots})
  toy_expect_same_session()
endfunction()
