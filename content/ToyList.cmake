# The toys as content/toys/toys.txt lists them, in the selector's order: GAME_TOYS. Included by the
# top CMake file, by Classes (so the Android and web builds have it too) and by test scripts run
# with -P. Editing the list configures the build again.
set(GAME_TOY_LIST_FILE ${CMAKE_CURRENT_LIST_DIR}/toys/toys.txt)
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${GAME_TOY_LIST_FILE})
endif()

file(STRINGS ${GAME_TOY_LIST_FILE} _game_toy_lines)
set(GAME_TOYS)
foreach(_game_toy IN LISTS _game_toy_lines)
  string(STRIP "${_game_toy}" _game_toy)
  if(_game_toy STREQUAL "" OR _game_toy MATCHES "^#")
    continue()
  endif()
  # The names become file names and C++ strings: keep them plain.
  if(NOT _game_toy MATCHES "^[a-z][a-z0-9_]*$")
    message(FATAL_ERROR "${GAME_TOY_LIST_FILE}: '${_game_toy}' is not a toy name (lower-case letters, digits, _)")
  endif()
  if(_game_toy IN_LIST GAME_TOYS)
    message(FATAL_ERROR "${GAME_TOY_LIST_FILE}: ${_game_toy} is listed twice")
  endif()
  list(APPEND GAME_TOYS ${_game_toy})
endforeach()
if(NOT GAME_TOYS)
  message(FATAL_ERROR "${GAME_TOY_LIST_FILE}: no toys listed")
endif()
list(JOIN GAME_TOYS "," GAME_TOYS_COMMAS)

# Writes the list as a C++ header (only when its text changes, so nothing rebuilds for nothing).
function(game_write_toy_header out)
  set(names)
  foreach(toy IN LISTS GAME_TOYS)
    string(APPEND names "    \"${toy}\",\n")
  endforeach()
  file(CONFIGURE OUTPUT ${out} CONTENT "// Written by the build from content/toys/toys.txt: edit that list, not this file.
#pragma once

// The toys in the selector's order.
inline constexpr const char* kToyList[] = {
${names}};
" @ONLY)
endfunction()
