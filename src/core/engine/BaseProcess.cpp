#include "core/engine/BaseProcess.h"

TBaseProcess::TBaseProcess(QObject *Parent)
    : QObject(Parent)
    , FProcess(std::make_unique<TProcessRunner>())
{
}

TBaseProcess::~TBaseProcess()
{
    FFreed = true;
    // The runner's destructor ends a child that still runs, with its tree, and drops
    // its events, so nothing calls back into a half-destroyed descendant.
    FProcess.reset();
}

void TBaseProcess::Stop()
{
    if (!FProcess->IsActive())
        return;
    FStoppedByUser = true;
    FProcess->TerminateTree();
}
