cmake_policy(VERSION 3.22)
# Review pictures of a toy's tasks: every toy played by toy_player at each size, and the program's
# screenshots of the moments the player marked (task 1's parts, landings and Santa; task 2's arms and
# arrows, each landing, the finished toy with its characters, the vertical arm and the box riding in;
# task 4's small toy going into the box, the lid, each turn's choices and the present after each,
# the belt and Santa with the present; the screen after) written to ${OUT}/<toy>-<size>/. The replay
# with screenshots must still be the same session, so drawing never changes play.
#   -DPLAYER= -DPROGRAM= -DRESOURCES= -DOUT= [-DLEVELS=a,b] [-DSIZES=720x1280,960x1280] [-DSEED=1]
include(${CMAKE_CURRENT_LIST_DIR}/toy_common.cmake)
if(NOT DEFINED LEVELS)
  set(LEVELS balloon,castle,airplane,space,train,robot,dino,boat)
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
    set(WORK ${OUT}/${LEVEL}-${SIZE})
    toy_play()
    toy_replay_with_shots(10)
    message(STATUS "${LEVEL} ${SIZE}: ${WORK}")
  endforeach()
endforeach()
