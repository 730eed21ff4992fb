cmake_policy(VERSION 3.22)
# One toy played from task 1 through the robot-arm task and the wrapping to the next screen, by a
# touch script fed to the program in one run, then read from its event log: the screens and each
# task's events in order, the right and the deliberate wrong drops with their sounds, each task's
# sounds, one completion a task and no back press.
#   -DPLAYER= -DPROGRAM= -DRESOURCES= -DWORK= -DLEVEL= -DSEED= -DSIZE=
include(${CMAKE_CURRENT_LIST_DIR}/toy_common.cmake)

toy_play()
toy_replay()
toy_expect_same_session()

set(log ${WORK}/program.jsonl)
function(expect_count regex wanted what)
  file(STRINGS ${log} found REGEX "${regex}")
  list(LENGTH found n)
  if(NOT n EQUAL wanted)
    message(FATAL_ERROR "${LEVEL} ${SIZE}: ${n} ${what}, expected ${wanted} (${log})")
  endif()
endfunction()

# Times of the lines matching `regex`.
function(times_of regex out)
  file(STRINGS ${log} found REGEX "${regex}")
  set(times)
  foreach(line IN LISTS found)
    string(REGEX MATCH "^{\"t\":([0-9.]+)," _ "${line}")
    list(APPEND times ${CMAKE_MATCH_1})
  endforeach()
  set(${out} ${times} PARENT_SCOPE)
endfunction()

# --- task 1: every landing point filled, the wrong drops with their sounds

toy_header(landing-points points)
toy_header(wrong-near near)
toy_header(wrong-far far)
toy_header(wrong-quiet quiet)
math(EXPR wrong "${near} + ${far} + ${quiet}")
if(near EQUAL 0 AND far EQUAL 0)
  message(FATAL_ERROR "${LEVEL} ${SIZE}: the player made no wrong drop with a sound in task 1 (${WORK}/touches.txt)")
endif()

set(event "\"type\":\"analytics\",\"event\":")
expect_count("${event}\"GAME_TASK1_OBJECT_RIGHT_DRAG\"" ${points} "right drops in task 1")
expect_count("${event}\"GAME_TASK1_OBJECT_WRONG_DRAG\"" ${wrong} "wrong drops in task 1")
expect_count("${event}\"GAME_TASK[124]_BACK_PRESSED\"" 0 "back presses")

# Each wrong drop's sound, at half gain, in the frame of a wrong drop; a drop near home on no area
# makes none, and the later tasks make neither sound.
set(effect "\"type\":\"sound\",\"file\":\"sounds/@\\.ogg\",\"loop\":false,\"pitch\":1,\"pan\":0,\"gain\":0\\.5,")
string(REPLACE "@" "wrong" boing "${effect}")
string(REPLACE "@" "very_wrong" wobble "${effect}")
expect_count("${boing}" ${near} "wrong.ogg boings (near drops on an area that does not want the part)")
expect_count("${wobble}" ${far} "very_wrong.ogg wobbles (far drops on no area)")
times_of("${event}\"GAME_TASK1_OBJECT_WRONG_DRAG\"" drops)
times_of("${boing}|${wobble}" sounds)
foreach(t IN LISTS sounds)
  if(NOT t IN_LIST drops)
    message(FATAL_ERROR "${LEVEL} ${SIZE}: a wrong-drop sound at ${t} s, but wrong drops at ${drops} (${log})")
  endif()
endforeach()

# --- the flow: screens and the tasks' events in order, as tokens

toy_header(task2-deliveries deliveries)
toy_header(task2-wrong wrong2)
toy_header(task4-turns turns)
toy_header(task4-missed missed)
toy_header(next-screen next TEXT)
if(wrong2 LESS 1 OR missed LESS 1)
  message(FATAL_ERROR "${LEVEL} ${SIZE}: the player made no wrong drop in task 2 or no missed drop in task 4")
endif()

set(levels balloon castle airplane space train robot dino boat)
list(FIND levels ${LEVEL} index)
# The wrapped toy is celebrated over the wrapping screen, which then makes way for the selector.
if(NOT next STREQUAL "Selector")
  message(FATAL_ERROR "${LEVEL} ${SIZE}: after the wrapping came '${next}', expected the selector")
endif()

# S:<screen>, <analytics event>[+ timed | - its end]@<level>, s:<sound file>: in the order logged.
file(STRINGS ${log} lines REGEX "\"type\":\"(scene|analytics|sound)\"")
set(flow "")
set(all "")
foreach(line IN LISTS lines)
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

# A task screen opens: its timed play event and its scene line, in the frame it enters.
function(opening task screen level out)
  set(${out} "(GAME_TASK${task}_PLAYED\\+@${level},S:${screen},|S:${screen},GAME_TASK${task}_PLAYED\\+@${level},)"
      PARENT_SCOPE)
endfunction()
function(closing task level out)
  set(${out} "GAME_TASK${task}_PLAYED-@${level},GAME_TASK${task}_COMPLETED@${level}," PARENT_SCOPE)
endfunction()
opening(1 GameAScene ${index} open1)
opening(2 GameBScene ${index} open2)
opening(4 GameDScene ${index} open4)
closing(1 ${index} close1)
closing(2 ${index} close2)
closing(4 ${index} close4)
set(drags1 "(GAME_TASK1_OBJECT_(RIGHT|WRONG)_DRAG@${index},)+")
set(drags2 "(GAME_TASK2_OBJECT_(RIGHT|WRONG)_DRAG@${index},)+")
set(expected "^${open1}${drags1}${close1}${open2}${drags2}${close2}${open4}${close4}S:Selector,")
if(NOT flow MATCHES "${expected}")
  message(FATAL_ERROR "${LEVEL} ${SIZE}: the screens and task events are out of order:\n  ${flow}\nexpected\n"
                      "  ${expected}\n(${log})")
endif()
expect_count("${event}\"GAME_TASK2_OBJECT_RIGHT_DRAG\"" ${deliveries} "right drags in task 2 (parts delivered)")
expect_count("${event}\"GAME_TASK2_OBJECT_WRONG_DRAG\"" ${wrong2} "wrong drags in task 2 (let go near the hook)")

# --- each task's sounds, counted between its screen's scene line and the next one

string(FIND "${all}" "S:GameBScene," b_at)
string(FIND "${all}" "S:GameDScene," d_at)
math(EXPR task2_length "${d_at} - ${b_at}")
string(SUBSTRING "${all}" ${b_at} ${task2_length} task2)
string(SUBSTRING "${all}" ${d_at} -1 after_d)
string(FIND "${after_d}" "S:Selector," next_at)
string(SUBSTRING "${after_d}" 0 ${next_at} task4)
string(SUBSTRING "${all}" 0 ${b_at} task1)
function(expect_sounds segment name file wanted)
  string(REGEX MATCHALL "s:${file}," found "${${segment}}")
  list(LENGTH found n)
  if(NOT n EQUAL wanted)
    message(FATAL_ERROR "${LEVEL} ${SIZE}: ${n} sounds/${file}.ogg in ${name}, expected ${wanted} (${log})")
  endif()
endfunction()
# Task 1: a pick-up a drop, a sparkle a landing, Santa's laugh and tune.
math(EXPR drops1 "${points} + ${wrong}")
expect_sounds(task1 "task 1" pick ${drops1})
expect_sounds(task1 "task 1" home_particles ${points})
expect_sounds(task1 "task 1" hoho 1)
expect_sounds(task1 "task 1" santa_music 1)
# Task 2: each arm's arrival, each part's click, the characters, the vertical arm.
expect_sounds(task2 "task 2" hand_insert_parts ${deliveries})
expect_sounds(task2 "task 2" part_in_place_click ${deliveries})
expect_sounds(task2 "task 2" characters_entrance 1)
expect_sounds(task2 "task 2" task_2_robot 1)
# Task 4: the long arm, the lid, each turn's arms and its choice put on (a missed drop is silent),
# Santa with the present.
expect_sounds(task4 "task 4" task_4_robot 1)
expect_sounds(task4 "task 4" task_4_cover 1)
expect_sounds(task4 "task 4" hand_insert_parts ${turns})
expect_sounds(task4 "task 4" wrap ${turns})
expect_sounds(task4 "task 4" windc_1 ${turns})
expect_sounds(task4 "task 4" santa_holds_final_box 1)
expect_sounds(task4 "task 4" organic_whoosh 1)
