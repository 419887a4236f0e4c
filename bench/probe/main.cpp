// The window program with the benchmark scripts' timing probe (not shipped).
#include "BenchProbe.h"

#include "gui/window/WindowProgram.h"

int main(int argc, char *argv[])
{
    return RunWindowProgram(argc, argv, [](TMainForm &main) { TBenchProbe::AttachIfRequested(main); });
}
