#pragma once
#include <QObject>

#include <initializer_list>

class QSocketNotifier;

// Turns the process's stop signals (SIGINT, SIGTERM, SIGHUP, SIGPIPE) into a Qt signal on
// the thread that created the watcher. The handler only writes the signal's number into a
// socket pair; everything else happens in the event loop, so no Qt code runs inside a
// signal handler. One watcher per process.
class TSignalWatcher : public QObject
{
    Q_OBJECT
public:
    // Catches each of Signals from now on; returns without catching anything when the
    // socket pair cannot be made.
    explicit TSignalWatcher(std::initializer_list<int> Signals, QObject *Parent = nullptr);
    ~TSignalWatcher() override;

    bool IsWatching() const { return FNotifier != nullptr; }

Q_SIGNALS:
    void Received(int Signal);

private:
    void ReadPending();

    QSocketNotifier *FNotifier = nullptr;
};
