/*
 * Cleans up after a download chain and takes an unusable subtitle out of its FFmpeg steps.
 */
#include "core/download/CommandLine.h"

#include <QFile>

void TCommandLine::ClearTempFiles()
{
    for (const QString &path : std::as_const(FTempFilesToDelete))
        QFile::remove(path);
}

void TCommandLine::DropSubtitle(const QString &SubtitlePath, const QString &TempSubtitlePath, int From)
{
    // With From at -1 and the current step at 1, this starts at step 2.
    for (int i = From < 0 ? FCommandLineItemIndex + 1 : From; i < FCommandLineItems.size(); ++i) {
        TCommandLineItem &item = FCommandLineItems[i];
        if (item.Backend == bkyoutubedl
            || !(item.Args.contains(SubtitlePath) || item.Args.contains(TempSubtitlePath)))
            continue;
        QStringList args;
        for (int k = 0; k < item.Args.size(); ++k) {
            const QString &a = item.Args.at(k);
            const bool hasValue = k + 1 < item.Args.size();
            // An option goes together with its value, hence the extra ++k; hasValue keeps the
            // look-ahead inside the list.
            if (hasValue && a == QLatin1String("-i")
                && (item.Args.at(k + 1) == SubtitlePath || item.Args.at(k + 1) == TempSubtitlePath)) {
                ++k;
                continue;
            }
            // Without a subtitle input these options would refer to a stream that is not there.
            if (hasValue && (a == QLatin1String("-c:s") || a == QLatin1String("-metadata:s:s:0"))) {
                ++k;
                continue;
            }
            args.append(a);
        }
        item.Args = args;
    }
}
