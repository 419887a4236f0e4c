// The window program.
#include "gui/window/WindowProgram.h"

int main(int argc, char *argv[])
{
    return RunWindowProgram(argc, argv);
}
