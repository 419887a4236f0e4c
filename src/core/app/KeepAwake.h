#pragma once
#include "platform/SleepInhibitor.h"

// Keeps the machine from suspending while any download runs: the request is held while the
// count of running downloads is above zero and let go when it falls to zero or this ends.
class TKeepAwake
{
public:
    TKeepAwake();

    void SetActiveCount(int Count);
    bool IsHeld() const { return FInhibitor.IsHeld(); }

private:
    TSleepInhibitor FInhibitor;
    bool FWanted = false;
};
