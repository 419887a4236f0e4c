# Fails when the program given as EXE loads a GUI library (QtGui, X11, EGL, fontconfig):
# the headless program has to start on a server without a display stack.
# Usage: cmake -DEXE=path/to/program -P CheckNoGuiLibs.cmake
execute_process(COMMAND ldd "${EXE}" OUTPUT_VARIABLE libs RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd ${EXE} failed (${rc})")
endif()
string(REGEX MATCHALL "(libQt6Gui|libQt6Widgets|libX11|libxcb|libEGL|libGL|libOpenGL|libfontconfig|libfreetype)[^ \t\n]*" found "${libs}")
if(found)
  list(REMOVE_DUPLICATES found)
  message(FATAL_ERROR "${EXE} loads GUI libraries: ${found}")
endif()
message(STATUS "${EXE}: no GUI libraries")
