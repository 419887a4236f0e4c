#pragma once

// The two looks of the program: Fusion with a light or a dark palette, applied to the
// whole application at once.
class TSkin
{
public:
    // 0 selects the light look, any other value the dark one.
    static void Apply(int skinIndex);
    static bool IsDark();
};
