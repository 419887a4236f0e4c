#pragma once
#include "core/util/Task.h"

#include <QString>

class TAppCore;

// The "Send feedback" command without widgets: packing the log files into an archive and
// posting it with the user's address and message to the feedback service. Both are tasks
// (the controller must outlive them) that wait with the event loop free.
class TFeedbackController
{
public:
    explicit TFeedbackController(TAppCore &Core);

    // Packs the daily logs and the saved engine outputs into a new archive in the system's
    // temporary folder while the progress window shows "Please wait..." (no Abort).
    // Gives the archive's path; empty when none could be created.
    TTask<QString> PackLogFiles();

    // An empty service address switches feedback off; nothing is sent then.
    bool IsConfigured() const;
    static QString NotConfiguredText();

    // The message the dialog shows for these inputs, or empty when they may be sent.
    static QString CheckInputs(const QString &Email, const QString &Message);

    // Posts the archive with the address and the message as typed. True only when the
    // service accepted it (a 2xx answer).
    TTask<bool> Send(QString TempZipFilePath, QString Email, QString Message);

    static constexpr int PackPollIntervalMs = 10;
    static constexpr int PackSettleMs = 500;
    static constexpr int SendPollIntervalMs = 50;

private:
    TAppCore &FCore;
};
