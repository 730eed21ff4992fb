cmake_policy(VERSION 3.22)
# Task 1 of one toy played to its end by a touch script fed to the program, then read from its event
# log: every landing point filled by a right drop, the deliberate wrong drops with their sounds, one
# completion and no back press.
#   -DPLAYER= -DPROGRAM= -DRESOURCES= -DWORK= -DLEVEL= -DSEED= -DSIZE=
include(${CMAKE_CURRENT_LIST_DIR}/task1_common.cmake)

task1_play()
task1_replay()
task1_expect_same_session()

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

task1_header(landing-points points)
task1_header(wrong-near near)
task1_header(wrong-far far)
task1_header(wrong-quiet quiet)
math(EXPR wrong "${near} + ${far} + ${quiet}")
if(near EQUAL 0 AND far EQUAL 0)
  message(FATAL_ERROR "${LEVEL} ${SIZE}: the player made no wrong drop with a sound (${WORK}/touches.txt)")
endif()

set(event "\"type\":\"analytics\",\"event\":")
expect_count("${event}\"GAME_TASK1_OBJECT_RIGHT_DRAG\"" ${points} "right drops")
expect_count("${event}\"GAME_TASK1_OBJECT_WRONG_DRAG\"" ${wrong} "wrong drops")
expect_count("${event}\"GAME_TASK1_COMPLETED\"" 1 "completions")
expect_count("${event}\"GAME_TASK1_PLAYED\".*\"end\":true" 1 "ends of the timed play event")
expect_count("${event}\"GAME_TASK1_BACK_PRESSED\"" 0 "back presses")

# Each wrong drop's sound, at half gain, in the frame of a wrong drop; a drop near home on no area
# makes none.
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
