#pragma once
#include <QString>
#include <QUrl>

#include <functional>

// Files, folders and web pages go to the desktop's own opener (xdg-open through
// QDesktopServices). Tests put a stand-in in its place that records what was asked.
class TDesktopOpener
{
public:
    static bool Open(const QUrl &url);
    // The folder that holds the file, in the desktop's file manager.
    static bool ShowInFolder(const QString &filePath);
    // Replaces the desktop's opener while set (a test's recorder).
    static std::function<bool(const QUrl &url)> StandIn;
};
