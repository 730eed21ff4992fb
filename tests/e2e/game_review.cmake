cmake_policy(VERSION 3.22)
# Review pictures of the whole game played by toy_player from the loading screen, at each size: the
# program's screenshots of the moments the player marked (the logo, the home screen's village and
# factory, each selector's entrance or done sticker growing and step on, the row at rest and
# mid-scroll, Santa pulling the lever, and each celebration's sled, rising character and, when
# tapped, its balloons popping) written to ${OUT}/<size>/. The replay with screenshots must still be
# the same session, so drawing never changes play.
#   -DPLAYER= -DPROGRAM= -DRESOURCES= -DOUT= [-DSIZES=720x1280,960x1280] [-DSEED=1] [-DTOYS=a,b]
include(${CMAKE_CURRENT_LIST_DIR}/toy_common.cmake)
if(NOT DEFINED SIZES)
  set(SIZES 720x1280,960x1280)
endif()
if(NOT DEFINED SEED)
  set(SEED 1)
endif()
string(REPLACE "," ";" SIZES "${SIZES}")
set(LEVEL "")

foreach(SIZE IN LISTS SIZES)
  set(WORK ${OUT}/${SIZE})
  toy_play()
  toy_replay_with_shots(100)
  message(STATUS "the whole game ${SIZE}: ${WORK}")
endforeach()
