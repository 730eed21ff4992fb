# Shared by the task-1 play test and the review pictures: the player's script and the program's run.
#   PLAYER, PROGRAM, RESOURCES, WORK, LEVEL, SEED, SIZE must be set.

# Lets task1_player play the toy; writes ${WORK}/touches.txt and the player's own ${WORK}/player.jsonl.
function(task1_play)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK}/player-data ${WORK}/program-data)
  execute_process(COMMAND ${PLAYER} --level ${LEVEL} --seed ${SEED} --size ${SIZE} --resources ${RESOURCES}
                          --data-dir ${WORK}/player-data --script ${WORK}/touches.txt --event-log ${WORK}/player.jsonl
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${LEVEL} ${SIZE}: the player stopped (${status}):\n${err}")
  endif()
endfunction()

# The value of a "# NAME value" header line of the script.
function(task1_header name out)
  file(STRINGS ${WORK}/touches.txt line REGEX "^# ${name} " LIMIT_COUNT 1)
  if(NOT line MATCHES "^# ${name} ([0-9.]+)$")
    message(FATAL_ERROR "${WORK}/touches.txt: no '# ${name}' line")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# Runs the program on the script with the same seed and size; writes ${WORK}/program.jsonl.
function(task1_replay)
  task1_header(quit-at quit)
  execute_process(COMMAND ${PROGRAM} --headless --seed ${SEED} --size ${SIZE} --level ${LEVEL} --resources ${RESOURCES}
                          --data-dir ${WORK}/program-data --event-log ${WORK}/program.jsonl
                          --touch-script ${WORK}/touches.txt --quit-at ${quit} ${ARGN}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${LEVEL} ${SIZE}: the program ended with status ${status}:\n${err}")
  endif()
endfunction()

# The lines of an event log that say what the game did (no engine log lines), up to the completion.
function(task1_game_lines log out)
  file(STRINGS ${log} lines)
  set(kept)
  foreach(line IN LISTS lines)
    if(line MATCHES "\"type\":\"log\"")
      continue()
    endif()
    list(APPEND kept "${line}")
    if(line MATCHES "\"event\":\"GAME_TASK1_COMPLETED\"")
      break()
    endif()
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# Fails when the program's run is not the session the player played.
function(task1_expect_same_session)
  task1_game_lines(${WORK}/player.jsonl played)
  task1_game_lines(${WORK}/program.jsonl replayed)
  list(LENGTH played n)
  list(LENGTH replayed m)
  set(common ${n})
  if(m LESS n)
    set(common ${m})
  endif()
  set(i 0)
  while(i LESS common)
    list(GET played ${i} a)
    list(GET replayed ${i} b)
    if(NOT a STREQUAL b)
      message(FATAL_ERROR "${LEVEL} ${SIZE}: the replay went another way than the player's session:\n"
                          "  played:   ${a}\n  replayed: ${b}\n(${WORK}/player.jsonl, ${WORK}/program.jsonl)")
    endif()
    math(EXPR i "${i} + 1")
  endwhile()
  if(NOT n EQUAL m)
    message(FATAL_ERROR "${LEVEL} ${SIZE}: the replay has ${m} game lines up to the end, the session ${n}")
  endif()
endfunction()
