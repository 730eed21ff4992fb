cmake_policy(VERSION 3.22)
# One toy played from task 1 through the robot-arm task and the wrapping to the next screen, by a
# touch script fed to the program in one run, then read from its event log (toy_checks.cmake).
#   -DPLAYER= -DPROGRAM= -DRESOURCES= -DWORK= -DLEVEL= -DSEED= -DSIZE=
include(${CMAKE_CURRENT_LIST_DIR}/toy_common.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/toy_checks.cmake)

toy_play()
toy_replay()
toy_expect_same_session()

toy_header(next-screen next TEXT)
if(NOT next STREQUAL "Selector")
  message(FATAL_ERROR "${LEVEL} ${SIZE}: after the wrapping came '${next}', expected the selector")
endif()

set(LOG ${WORK}/program.jsonl)
set(PREFIX "")
file(STRINGS ${LOG} lines REGEX "\"type\":\"(scene|analytics|sound)\"")
toy_check_session(lines)
