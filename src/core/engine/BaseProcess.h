#pragma once
#include "core/engine/ProcessRunner.h"

#include <QObject>

#include <memory>

// Base of every wrapper that runs an engine or FFmpeg as a child process. The wrapper
// owns one runner (FProcess); descendants set its program and arguments, bind its
// OnRead/OnTerminate events to their own handlers and run it, one child at a time.
//
// Stop ends the running child's whole process tree and marks the run as stopped by the
// user; the runner's end event still arrives, and the descendant's handler checks
// FStoppedByUser to skip its normal result processing.
class TBaseProcess : public QObject
{
    Q_OBJECT
public:
    explicit TBaseProcess(QObject *Parent = nullptr);
    // A child that still runs is ended with its whole tree before the runner goes; no
    // event reaches the wrapper afterwards.
    ~TBaseProcess() override;

    // When a child runs: marks the run as stopped by the user and ends the child's
    // process tree. Otherwise nothing happens (the flag is left as it is).
    virtual void Stop();

    bool StoppedByUser() const { return FStoppedByUser; }

    TProcessRunner &Process() { return *FProcess; }
    const TProcessRunner &Process() const { return *FProcess; }

protected:
    std::unique_ptr<TProcessRunner> FProcess;
    // True once destruction of the wrapper has begun.
    bool FFreed = false;
    // Set by Stop when it ends a running child; descendants clear it when they start a run.
    bool FStoppedByUser = false;
};
