# The checks of one toy's session read from the program's event log, shared by the one-toy test and
# the whole game: the screens and each task's events in order, the right and the deliberate wrong
# drops with their sounds (in every task), each task's sounds, one completion a task and no back press.
#   LEVEL, SIZE and WORK (its touches.txt) must be set; PREFIX ("" or "<toy> ") starts the toy's
#   header lines in the script; LOG names the event log in messages.

# Fails unless `wanted` lines of the list `lines_var` match `regex`.
function(toy_expect_lines lines_var regex wanted what)
  set(found ${${lines_var}})
  list(FILTER found INCLUDE REGEX "${regex}")
  list(LENGTH found n)
  if(NOT n EQUAL wanted)
    message(FATAL_ERROR "${LEVEL} ${SIZE}: ${n} ${what}, expected ${wanted} (${LOG})")
  endif()
endfunction()

# Times of the lines of `lines_var` matching `regex`.
function(toy_times_of lines_var regex out)
  set(found ${${lines_var}})
  list(FILTER found INCLUDE REGEX "${regex}")
  set(times)
  foreach(line IN LISTS found)
    string(REGEX MATCH "^{\"t\":([0-9.]+)," _ "${line}")
    list(APPEND times ${CMAKE_MATCH_1})
  endforeach()
  set(${out} ${times} PARENT_SCOPE)
endfunction()

# S:<screen>, <analytics event>[+ timed | - its end]@<level>, s:<sound file> for the scene, analytics
# and sound lines of `lines_var`, in the order logged: `flow_out` without the sounds, `all_out` with.
function(toy_tokens lines_var flow_out all_out)
  set(flow "")
  set(all "")
  foreach(line IN LISTS ${lines_var})
    set(token "")
    if(line MATCHES "\"type\":\"scene\",\"name\":\"([A-Za-z]+)\"")
      set(token "S:${CMAKE_MATCH_1}")
    elseif(line MATCHES "\"event\":\"(GAME_[A-Z0-9_]+)\",\"params\":{\"Level\":\"([0-9]+)\"}(.*)$")
      set(token "${CMAKE_MATCH_1}")
      set(level ${CMAKE_MATCH_2})
      set(rest "${CMAKE_MATCH_3}")
      if(rest MATCHES "\"timed\":true")
        string(APPEND token "+")
      elseif(rest MATCHES "\"end\":true")
        string(APPEND token "-")
      endif()
      string(APPEND token "@${level}")
    elseif(line MATCHES "\"type\":\"sound\",\"file\":\"sounds/([a-z0-9_]+)\\.ogg\",\"loop\"")
      string(APPEND all "s:${CMAKE_MATCH_1},")
      continue()
    else()
      continue()
    endif()
    string(APPEND flow "${token},")
    string(APPEND all "${token},")
  endforeach()
  set(${flow_out} "${flow}" PARENT_SCOPE)
  set(${all_out} "${all}" PARENT_SCOPE)
endfunction()

# Fails unless the token string `segment` holds `wanted` plays of sounds/<file>.ogg.
function(toy_expect_sounds segment name file wanted)
  string(REGEX MATCHALL "s:${file}," found "${segment}")
  list(LENGTH found n)
  if(NOT n EQUAL wanted)
    message(FATAL_ERROR "${LEVEL} ${SIZE}: ${n} sounds/${file}.ogg in ${name}, expected ${wanted} (${LOG})")
  endif()
endfunction()

# The toy's session: the event log's lines from its task 1 opening up to and including the selector
# that follows its wrapping. A second argument names a variable for the tokens of task 4 and the
# celebration.
function(toy_check_session lines_var)
  set(lines ${${lines_var}})

  # --- task 1: every landing point filled, the wrong drops with their sounds

  toy_header(${PREFIX}landing-points points)
  toy_header(${PREFIX}wrong-near near)
  toy_header(${PREFIX}wrong-far far)
  toy_header(${PREFIX}wrong-quiet quiet)
  math(EXPR wrong "${near} + ${far} + ${quiet}")
  if(near EQUAL 0 AND far EQUAL 0)
    message(FATAL_ERROR "${LEVEL} ${SIZE}: the player made no wrong drop with a sound in task 1 (${WORK}/touches.txt)")
  endif()

  set(event "\"type\":\"analytics\",\"event\":")
  toy_expect_lines(lines "${event}\"GAME_TASK1_OBJECT_RIGHT_DRAG\"" ${points} "right drops in task 1")
  toy_expect_lines(lines "${event}\"GAME_TASK1_OBJECT_WRONG_DRAG\"" ${wrong} "wrong drops in task 1")
  toy_expect_lines(lines "${event}\"GAME_TASK[124]_BACK_PRESSED\"" 0 "back presses")

  # Each wrong drop's sound, at half gain, in the frame of a wrong drop; a drop near home on no area
  # makes none. Counted in task 1 here; the later tasks' are counted with their sounds below.
  set(effect "\"type\":\"sound\",\"file\":\"sounds/@\\.ogg\",\"loop\":false,\"pitch\":1,\"pan\":0,\"gain\":0\\.5,")
  string(REPLACE "@" "wrong" boing "${effect}")
  string(REPLACE "@" "very_wrong" bounce "${effect}")
  toy_times_of(lines "\"type\":\"scene\",\"name\":\"GameBScene\"" task2_from)
  list(GET task2_from 0 task2_from)
  set(task1_lines)
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^{\"t\":([0-9.]+)," _ "${line}")
    if(CMAKE_MATCH_1 LESS task2_from)
      list(APPEND task1_lines "${line}")
    endif()
  endforeach()
  toy_expect_lines(task1_lines "${boing}" ${near} "wrong.ogg boings in task 1 (near drops on an area that does not want the part)")
  toy_expect_lines(task1_lines "${bounce}" ${far} "very_wrong.ogg bounces in task 1 (far drops on no area)")
  toy_times_of(lines "${event}\"GAME_TASK1_OBJECT_WRONG_DRAG\"" drops)
  toy_times_of(task1_lines "${boing}|${bounce}" sounds)
  foreach(t IN LISTS sounds)
    if(NOT t IN_LIST drops)
      message(FATAL_ERROR "${LEVEL} ${SIZE}: a wrong-drop sound at ${t} s, but wrong drops at ${drops} (${LOG})")
    endif()
  endforeach()

  # The player waits idle at the start of each task: the hint hand shows the way in all three.
  toy_times_of(lines "\"type\":\"scene\",\"name\":\"Game[ABD]Scene\"|\"type\":\"scene\",\"name\":\"Selector\"" opens)
  file(STRINGS ${LOG} hint_lines REGEX "\"text\":\"Hint: a hand shows the way")
  toy_times_of(hint_lines "Hint" hints)
  list(LENGTH opens n_opens)
  if(n_opens LESS 4)
    message(FATAL_ERROR "${LEVEL} ${SIZE}: the session has ${n_opens} of its four screens (${LOG})")
  endif()
  foreach(k 0 1 2)
    math(EXPR k1 "${k} + 1")
    list(GET opens ${k} from)
    list(GET opens ${k1} to)
    set(seen 0)
    foreach(t IN LISTS hints)
      if(NOT t LESS from AND t LESS to)
        math(EXPR seen "${seen} + 1")
      endif()
    endforeach()
    if(seen EQUAL 0)
      message(FATAL_ERROR "${LEVEL} ${SIZE}: no hint hand in the task that opened at ${from} s (${LOG})")
    endif()
  endforeach()

  # --- the flow: screens and the tasks' events in order, as tokens

  toy_header(${PREFIX}task2-deliveries deliveries)
  toy_header(${PREFIX}task2-wrong wrong2)
  toy_header(${PREFIX}task4-turns turns)
  toy_header(${PREFIX}task4-missed missed)
  if(wrong2 LESS 1 OR missed LESS 1)
    message(FATAL_ERROR "${LEVEL} ${SIZE}: the player made no wrong drop in task 2 or no missed drop in task 4")
  endif()

  list(FIND GAME_TOYS ${LEVEL} index)
  toy_tokens(lines flow all)

  # A task screen opens: its timed play event and its scene line, in the frame it enters.
  foreach(task_screen 1:A 2:B 4:D)
    string(REPLACE ":" ";" task_screen "${task_screen}")
    list(GET task_screen 0 task)
    list(GET task_screen 1 screen)
    set(play "GAME_TASK${task}_PLAYED\\+@${index},")
    set(open${task} "(${play}S:Game${screen}Scene,|S:Game${screen}Scene,${play})")
    set(close${task} "GAME_TASK${task}_PLAYED-@${index},GAME_TASK${task}_COMPLETED@${index},")
    set(drags${task} "(GAME_TASK${task}_OBJECT_(RIGHT|WRONG)_DRAG@${index},)+")
  endforeach()
  # The wrapped toy is celebrated over the wrapping screen, which then makes way for the selector.
  set(expected "^${open1}${drags1}${close1}${open2}${drags2}${close2}${open4}${close4}S:Selector,")
  if(NOT flow MATCHES "${expected}")
    message(FATAL_ERROR "${LEVEL} ${SIZE}: the screens and task events are out of order:\n  ${flow}\nexpected\n"
                        "  ${expected}\n(${LOG})")
  endif()
  toy_expect_lines(lines "${event}\"GAME_TASK2_OBJECT_RIGHT_DRAG\"" ${deliveries} "right drags in task 2 (parts delivered)")
  toy_expect_lines(lines "${event}\"GAME_TASK2_OBJECT_WRONG_DRAG\"" ${wrong2} "wrong drags in task 2 (let go near the hook)")

  # --- each task's sounds, counted between its screen's scene line and the next one

  string(FIND "${all}" "S:GameBScene," b_at)
  string(FIND "${all}" "S:GameDScene," d_at)
  math(EXPR task2_length "${d_at} - ${b_at}")
  string(SUBSTRING "${all}" ${b_at} ${task2_length} task2)
  string(SUBSTRING "${all}" ${d_at} -1 after_d)
  string(FIND "${after_d}" "S:Selector," next_at)
  string(SUBSTRING "${after_d}" 0 ${next_at} task4)
  string(SUBSTRING "${all}" 0 ${b_at} task1)
  # Task 1: a pick-up a drop, a sparkle a landing, Santa's laugh and tune.
  math(EXPR drops1 "${points} + ${wrong}")
  toy_expect_sounds("${task1}" "task 1" pick ${drops1})
  toy_expect_sounds("${task1}" "task 1" home_particles ${points})
  toy_expect_sounds("${task1}" "task 1" hoho 1)
  toy_expect_sounds("${task1}" "task 1" santa_music 1)
  # Task 2: each arm's arrival, a pick-up a drag, a boing or a bounce a miss, each part's click, the
  # characters, the vertical arm.
  toy_expect_sounds("${task2}" "task 2" hand_insert_parts ${deliveries})
  math(EXPR drags2 "${deliveries} + ${wrong2}")
  toy_expect_sounds("${task2}" "task 2" pick ${drags2})
  toy_expect_sounds("${task2}" "task 2" "(very_)?wrong" ${wrong2})
  toy_expect_sounds("${task2}" "task 2" part_in_place_click ${deliveries})
  toy_expect_sounds("${task2}" "task 2" characters_entrance 1)
  toy_expect_sounds("${task2}" "task 2" task_2_robot 1)
  # Task 4: the long arm, the lid, each turn's arms and its choice put on, a pick-up a drag and a boing
  # or a bounce a missed drop, Santa with the present, and the night sky's tune (one of two) and the
  # character's music.
  math(EXPR drags4 "${turns} + ${missed}")
  toy_expect_sounds("${task4}" "task 4" pick ${drags4})
  toy_expect_sounds("${task4}" "task 4" "(very_)?wrong" ${missed})
  toy_expect_sounds("${task4}" "task 4" task_4_robot 1)
  toy_expect_sounds("${task4}" "task 4" task_4_cover 1)
  toy_expect_sounds("${task4}" "task 4" hand_insert_parts ${turns})
  toy_expect_sounds("${task4}" "task 4" wrap ${turns})
  toy_expect_sounds("${task4}" "task 4" windc_1 ${turns})
  toy_expect_sounds("${task4}" "task 4" santa_holds_final_box 1)
  toy_expect_sounds("${task4}" "task 4" organic_whoosh 1)
  toy_expect_sounds("${task4}" "the celebration" "game_over[12]" 1)
  toy_expect_sounds("${task4}" "the celebration" end_game 1)
  if(ARGC GREATER 1)
    set(${ARGV1} "${task4}" PARENT_SCOPE)
  endif()
endfunction()
