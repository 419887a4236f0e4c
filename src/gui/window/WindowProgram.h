#pragma once
#include <functional>

class TMainForm;

// The window program: one instance per user, windows created once, then the event loop.
// beforeShow runs once the main window is built, just before it is shown (the benchmark
// build attaches its timing probe there). Returns the program's exit status.
int RunWindowProgram(int argc, char *argv[], const std::function<void(TMainForm &)> &beforeShow = {});
