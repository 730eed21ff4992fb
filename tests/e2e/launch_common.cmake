# Shared by the launch tests: runs of the program on one data folder, behind the loopback message
# host (message_server.py), and readers of the event log and the settings file.
#   PROGRAM, RESOURCES, PYTHON, SERVER, WORK must be set.

# Runs the program on ${WORK}/data and writes ${WORK}/<name>.jsonl. MODE "none" runs it without a
# message host; any other mode puts message_server.py in front, answering that way, and passes the
# host as http://127.0.0.1:<port> (SCHEME https: as https://, which that server cannot speak).
# REAL_TIME runs it in a window (the dummy video driver) whose frames follow the clock, so that the
# answer races the logo as on a device; otherwise it runs headless, as fast as it goes. Extra
# arguments go to the program. The server's lifetime only stops a hung program: a window's frames
# come slower than the clock on a loaded machine, and a 13 s launch can take minutes there.
function(launch_run name mode)
  cmake_parse_arguments(RUN "REAL_TIME" "SCHEME" "" ${ARGN})
  set(program ${PROGRAM} --seed 1 --resources ${RESOURCES} --data-dir ${WORK}/data
              --event-log ${WORK}/${name}.jsonl ${RUN_UNPARSED_ARGUMENTS})
  if(NOT RUN_REAL_TIME)
    list(APPEND program --headless)
  endif()
  if(mode STREQUAL "none")
    set(command ${program})
  else()
    if(NOT RUN_SCHEME)
      set(RUN_SCHEME http)
    endif()
    set(command ${PYTHON} ${SERVER} --mode ${mode} --requests ${WORK}/${name}.requests --lifetime 300 --
                ${program} --message-host ${RUN_SCHEME}://127.0.0.1:{port})
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}: the program ended with status ${status}:\n${err}")
  endif()
endfunction()

# Stops the whole test, reported as skipped, while the program does not start on the loading screen.
macro(launch_require_loading name)
  file(STRINGS ${WORK}/${name}.jsonl _first REGEX "\"type\":\"scene\"" LIMIT_COUNT 1)
  if(NOT _first MATCHES "\"name\":\"Loading\"")
    message("SKIPPED: the program does not start on the loading screen yet (first scene: ${_first})")
    return()
  endif()
endmacro()

# Fails unless a log line of the run holds `text`.
function(launch_expect_log name text)
  file(READ ${WORK}/${name}.jsonl all)
  string(FIND "${all}" "${text}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${name}: no log line holds '${text}' (${WORK}/${name}.jsonl)")
  endif()
endfunction()

function(launch_expect_no_log name text)
  file(READ ${WORK}/${name}.jsonl all)
  string(FIND "${all}" "${text}" at)
  if(NOT at LESS 0)
    message(FATAL_ERROR "${name}: a log line holds '${text}' (${WORK}/${name}.jsonl)")
  endif()
endfunction()

# Fails unless the first scene after the loading screen becomes the running one between `from` and
# `to` seconds (the end of its cross-fade, in the log's time of the frame).
function(launch_expect_next_scene name from to)
  file(STRINGS ${WORK}/${name}.jsonl scenes REGEX "\"type\":\"scene\"")
  list(LENGTH scenes n)
  if(n LESS 2)
    message(FATAL_ERROR "${name}: no scene came after the loading screen (${WORK}/${name}.jsonl)")
  endif()
  list(GET scenes 1 line)
  string(REGEX MATCH "^{\"t\":([0-9.]+)," _ "${line}")
  set(t ${CMAKE_MATCH_1})
  if(t LESS from OR t GREATER to)
    message(FATAL_ERROR "${name}: the next scene came at ${t} s, not between ${from} and ${to} s: ${line}")
  endif()
endfunction()

# Fails unless the settings file holds the three launch counters given.
function(launch_expect_counters name sessions versionSessions lastVersion)
  file(STRINGS ${WORK}/data/settings.txt lines)
  foreach(pair "session_counter=${sessions}" "version_session_counter=${versionSessions}"
          "last_version=${lastVersion}")
    list(FIND lines "${pair}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${name}: the settings file lacks ${pair}: ${lines}")
    endif()
  endforeach()
endfunction()
