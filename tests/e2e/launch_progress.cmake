cmake_policy(VERSION 3.22)
# What a launch keeps for the next one, on one data folder: a toy finished (played by the program
# itself from its wrapping task), then the music switched off on the home screen; the next launch
# starts without the song, with the switch off, and its selector shows the toy done.
#   -DPROGRAM= -DRESOURCES= -DWORK=
include(${CMAKE_CURRENT_LIST_DIR}/launch_common.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data)

function(expect_stored name pair)
  file(STRINGS ${WORK}/data/settings.txt lines)
  list(FIND lines "${pair}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${name}: the settings file lacks ${pair}: ${lines}")
  endif()
endfunction()

launch_run(finished none --size 720x1280 --autoplay --level castle --task 4)
expect_stored(finished "done_castle=1")

# The home screen's music button (bottom right at 720x1280), once the home screen rests.
file(WRITE ${WORK}/touch.txt "16.0 down 565 75\n16.1 up 565 75\n")
launch_run(switched none --size 720x1280 --touch-script ${WORK}/touch.txt --quit-at 17)
launch_expect_log(switched "\"event\":\"OPENING_MUTE_MUSIC_PRESSED\"")
expect_stored(switched "music_on=0")
expect_stored(switched "done_castle=1")

# The program plays on by itself to the selector and reads its signs.
launch_run(relaunched none --size 720x1280 --autoplay --quit-at 20)
launch_expect_no_log(relaunched "\"op\":\"play\",\"file\":\"sounds/christmas_song.mp3\"")
launch_expect_log(relaunched "autoplay: selector 1 arrived-on balloon done castle\"")
expect_stored(relaunched "music_on=0")
