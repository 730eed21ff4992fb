cmake_policy(VERSION 3.22)
# Launches on one data folder: the counters in the settings file after a first, a second and a
# third launch, the message picture shown from the second launch on (for 7 s, or until a touch),
# and a damaged settings file kept aside, read as a first launch.
#   -DPROGRAM= -DRESOURCES= -DPYTHON= -DSERVER= -DWORK=
include(${CMAKE_CURRENT_LIST_DIR}/launch_common.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data)

launch_run(first good --quit-at 6.5)
launch_require_loading(first)
launch_expect_counters(first 1 1 1)
launch_expect_log(first "Downloading image: http://127.0.0.1:")
launch_expect_log(first "session_counter 0 -> 1, version_session_counter 0 -> 1, last_version 0 -> 1")
launch_expect_log(first "first launch; the message picture shows from the second launch on")
launch_expect_no_log(first "showing the message picture")
launch_expect_next_scene(first 5.85 5.95)
file(STRINGS ${WORK}/first.requests asked)
if(NOT asked STREQUAL "GET /web/msg/kelvo/and/msg4s.png")
  message(FATAL_ERROR "first: the host was asked for '${asked}'")
endif()

launch_run(second good REAL_TIME --quit-at 13.2)
launch_expect_counters(second 2 2 1)
launch_expect_log(second "showing the message picture (320 x 180) for 7 s")
launch_expect_next_scene(second 12.85 12.95)

file(WRITE ${WORK}/touch.txt "7.0 down 480 640\n7.05 up 480 640\n7.2 down 480 640\n7.25 up 480 640\n")
launch_run(third good REAL_TIME --quit-at 8 --touch-script ${WORK}/touch.txt)
launch_expect_counters(third 3 3 1)
launch_expect_log(third "showing the message picture")
launch_expect_next_scene(third 7.25 7.35)

# A damaged file: set aside whole, and this launch counts as the first one.
file(READ ${WORK}/data/settings.txt good)
string(REPLACE "session_counter=3" "session_counter=9" damaged "${good}")
file(WRITE ${WORK}/data/settings.txt "${damaged}")
launch_run(damaged good --quit-at 6.5)
launch_expect_log(damaged "settings.txt is corrupt (the checksum does not match the contents); using defaults")
file(READ ${WORK}/data/settings.txt.corrupt kept)
if(NOT kept STREQUAL damaged)
  message(FATAL_ERROR "damaged: settings.txt.corrupt does not hold the damaged file")
endif()
launch_expect_counters(damaged 1 1 1)
launch_expect_no_log(damaged "showing the message picture")
launch_expect_next_scene(damaged 5.85 5.95)
