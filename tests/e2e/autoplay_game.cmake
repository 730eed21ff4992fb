cmake_policy(VERSION 3.22)
# The program plays the whole game by itself at 720x1280 (--autoplay), after a monkey round when
# EVENTS is set (--monkey EVENTS), and its event log must show the game finished: every toy's three
# tasks completed, the selector resting at the end with a done sticker on every toy. A plain autoplay
# must also have played it cleanly: every screen in order, one celebration a toy, the touches logged,
# wrong drops of both kinds, the hint hand seen, and no surprise the player had to get over.
#   -DPROGRAM= -DRESOURCES= -DWORK= -DSEED= [-DEVENTS=]
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data)
set(LOG ${WORK}/events.jsonl)
set(monkey)
if(EVENTS)
  set(monkey --monkey ${EVENTS})
endif()
execute_process(COMMAND ${PROGRAM} --headless --seed ${SEED} --size 720x1280 --autoplay ${monkey}
                        --resources ${RESOURCES} --data-dir ${WORK}/data --event-log ${LOG}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
string(REGEX MATCHALL "(autoplay|monkey): [^\n]*" said "${err}")
list(FILTER said EXCLUDE REGEX "saw the hint|arrived-on|events at ")
string(JOIN "\n  " said ${said})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the program ended with status ${status}:\n  ${said}\n(${LOG})")
endif()
file(STRINGS ${LOG} lines REGEX "\"type\":\"(scene|analytics|sound|touch|log)\"")

function(count regex out)
  set(found ${lines})
  list(FILTER found INCLUDE REGEX "${regex}")
  list(LENGTH found n)
  set(${out} ${n} PARENT_SCOPE)
endfunction()

function(expect_at_least regex wanted what)
  count("${regex}" n)
  if(n LESS wanted)
    message(FATAL_ERROR "${n} ${what}, expected at least ${wanted} (${LOG})")
  endif()
endfunction()

count("\"text\":\"autoplay: finished the whole game" finished)
if(NOT finished EQUAL 1)
  message(FATAL_ERROR "the autoplay did not say it finished the game:\n  ${said}\n(${LOG})")
endif()

# Every toy's three tasks completed.
foreach(level RANGE 0 7)
  foreach(task 1 2 4)
    expect_at_least("\"event\":\"GAME_TASK${task}_COMPLETED\",\"params\":{\"Level\":\"${level}\"}" 1
                    "completions of task ${task} of toy ${level}")
  endforeach()
endforeach()

# The last selector the player read rested with a done sticker on every toy.
set(last_selector ${lines})
list(FILTER last_selector INCLUDE REGEX "\"text\":\"autoplay: selector [0-9]+ arrived-on")
list(POP_BACK last_selector last_read)
set(all "balloon,castle,airplane,space,train,robot,dino,boat")
if(NOT last_read MATCHES " done ${all}\"")
  message(FATAL_ERROR "the last selector showed '${last_read}', not every toy done (${LOG})")
endif()

if(EVENTS)
  count("\"type\":\"touch\"" touches)
  count("\"text\":\"autoplay: [^\"]*looking at the screen again" surprises)
  message(STATUS "monkey round of ${EVENTS} events: ${touches} touches logged, ${surprises} surprises got over")
  expect_at_least("\"text\":\"monkey: ${EVENTS}|\"text\":\"monkey: [0-9]+ events in all" 1 "monkey summaries")
  return()
endif()

# --- a plain autoplay: the whole game in order, as a child plays it

set(scenes ${lines})
list(FILTER scenes INCLUDE REGEX "\"type\":\"scene\"")
list(TRANSFORM scenes REPLACE ".*\"name\":\"([A-Za-z]+)\".*" "\\1")
string(JOIN "," scenes ${scenes})
set(expected "Loading,Home,Selector")
foreach(i RANGE 1 8)
  string(APPEND expected ",GameAScene,GameBScene,GameDScene,Selector")
endforeach()
if(NOT scenes STREQUAL expected)
  message(FATAL_ERROR "the screens came as\n  ${scenes}\nexpected\n  ${expected}\n(${LOG})")
endif()
count("\"text\":\"autoplay: [^\"]*looking at the screen again" surprises)
if(NOT surprises EQUAL 0)
  message(FATAL_ERROR "a plain autoplay had ${surprises} surprises to get over:\n  ${said}\n(${LOG})")
endif()
count("\"file\":\"sounds/game_over[12]\\.ogg\"" celebrations)
if(NOT celebrations EQUAL 8)
  message(FATAL_ERROR "${celebrations} celebration tunes, expected one a toy (${LOG})")
endif()
expect_at_least("\"type\":\"touch\",\"phase\":\"down\"" 100 "touches down")
expect_at_least("\"type\":\"touch\",\"phase\":\"up\"" 100 "touches up")
expect_at_least("\"event\":\"GAME_TASK1_OBJECT_WRONG_DRAG\"" 8 "wrong drops in task 1")
expect_at_least("\"event\":\"GAME_TASK2_OBJECT_WRONG_DRAG\"" 8 "wrong drops in task 2")
expect_at_least("\"file\":\"sounds/wrong\\.ogg\"" 1 "boings of a part on an area that does not want it")
expect_at_least("\"file\":\"sounds/very_wrong\\.ogg\"" 1 "wobbles of a part dropped far from home")
expect_at_least("\"text\":\"autoplay: saw the hint hand" 1 "hint hands seen")
