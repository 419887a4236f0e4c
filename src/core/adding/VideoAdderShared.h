#pragma once
// What the files of the video adder share among themselves.
#include <QCoreApplication>
#include <QString>

namespace VideoAdderShared {

inline const QString &UnableToExtract()
{
    static const QString text = QCoreApplication::translate("TVideoAdderShared", "Unable to extract formats.");
    return text;
}

// Polling intervals of the waiting loops.
constexpr int CachePollMs = 50;
constexpr int EnginePollMs = 200;
constexpr int PlaylistPollMs = 20;

} // namespace VideoAdderShared
