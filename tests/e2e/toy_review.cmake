cmake_policy(VERSION 3.22)
# Review pictures of a toy's tasks: every toy played by toy_player at each size, and the program's
# screenshots of the moments the player marked (task 1's parts, landings and Santa; task 2's arms and
# arrows, each landing, the finished toy with its characters, the vertical arm and the box riding in;
# task 4's small toy going into the box, the lid, each turn's choices and the present after each,
# the belt and Santa with the present; the screen after) written to ${OUT}/<toy>-<size>/. With GAME
# set, the whole game from the loading screen instead (the logo, the home screen, each selector's
# entrance or done sticker growing and step on, the row at rest and mid-scroll, Santa pulling the
# lever, and each celebration's sled, rising character and, when tapped, its balloons popping),
# written to ${OUT}/<size>/. The replay with screenshots must still be the same session, so drawing
# never changes play.
#   -DPLAYER= -DPROGRAM= -DRESOURCES= -DOUT= [-DLEVELS=a,b | -DGAME=ON [-DTOYS=a,b]]
#   [-DSIZES=720x1280,960x1280] [-DSEED=1]
include(${CMAKE_CURRENT_LIST_DIR}/toy_common.cmake)
if(GAME)
  set(LEVELS "game")
elseif(NOT DEFINED LEVELS)
  set(LEVELS ${GAME_TOYS_COMMAS})
endif()
if(NOT DEFINED SIZES)
  set(SIZES 720x1280,960x1280)
endif()
if(NOT DEFINED SEED)
  set(SEED 1)
endif()
string(REPLACE "," ";" LEVELS "${LEVELS}")
string(REPLACE "," ";" SIZES "${SIZES}")

foreach(LEVEL IN LISTS LEVELS)
  foreach(SIZE IN LISTS SIZES)
    if(GAME)
      set(LEVEL "")  # the player and the program start on the loading screen
      set(WORK ${OUT}/${SIZE})
      set(first 100)  # three digits keep the whole game's pictures in order
    else()
      set(WORK ${OUT}/${LEVEL}-${SIZE})
      set(first 10)
    endif()
    toy_play()
    toy_replay_with_shots(${first})
    message(STATUS "${SIZE}: ${WORK}")
  endforeach()
endforeach()
