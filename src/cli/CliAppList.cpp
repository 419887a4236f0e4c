// The headless program's list: what a project holds.
#include "cli/CliApp.h"
#include "cli/TaskWait.h"
#include "core/operations/RowChoices.h"
#include "core/video/AudioLanguages.h"
#include "core/video/TimeRange.h"
#include "core/app/AppCore.h"
#include "core/operations/AppOperations.h"
#include "core/batch/DownloadsController.h"
#include "core/update/EngineCheck.h"
#include "core/update/EngineUpdate.h"
#include "core/app/KeepAwake.h"
#include "core/batch/DownloadHistory.h"
#include "core/collections/SubscriptionCheck.h"
#include "core/collections/SyncTimer.h"
#include "core/history/HistoryStore.h"
#include "core/collections/SubscriptionStore.h"
#include "core/catalogue/EncodingTemplateDataAccess.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/project/EximWorker.h"
#include "core/batch/BatchModeLaunchManager.h"
#include "core/settings/SettingsManager.h"
#include "core/util/ItemRanges.h"
#include "core/engine/FailureReason.h"
#include "core/video/JsonReduce.h"
#include "platform/FileLock.h"
#include "core/video/VideoInfoBatchExtractProcess.h"
#include "core/util/Methods.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <unistd.h>
#include "cli/CliText.h"

int TCliApp::RunList(const TCliOptions &options)
{
    // Each row is printed as soon as it is read, and no picture is read: a list of any
    // length costs the memory of one row. A file found over the read limits on the way
    // ends with its error (the rows printed before stay printed).
    QString error;
    QString out;
    const auto print = [this, &out] {
        const QByteArray data = out.toUtf8();
        std::fwrite(data.constData(), 1, size_t(data.size()), FOut);
        out.clear();
    };
    TEximWorker::ReadRecords(
        options.positional.first(),
        [&out, &print](TEximData &record, qsizetype) {
        const TVideoInfo &v = *record.VideoInfo();
        const TInterfaceFormatPtr format = v.SelectedFormat();
        const TSubtitleItem subtitle = v.SelectedSubtite();
        // Further languages follow the chosen one by their names ("English, German").
        QStringList subtitleNames{subtitle.DisplayName.isEmpty() ? tr("No subtitles") : subtitle.DisplayName};
        if (!subtitle.Code.isEmpty())
            for (const QString &code : v.Media.MoreSubtitles) {
                QString name = code;
                for (const TSubtitleItem &s : v.Subtitles)
                    if (s.Code.compare(code, Qt::CaseInsensitive) == 0 && !s.DisplayName.isEmpty())
                        name = s.DisplayName;
                subtitleNames << name;
            }
        // The row's conversion by its catalogue Id; older files without it convert nothing.
        QString conversion = DoNotConvertTemplate().Title;
        if (record.SelectedEncodingId) {
            for (const TEncodingTemplate &t : record.Templates())
                if (t.Id == *record.SelectedEncodingId) {
                    conversion = t.Title;
                    break;
                }
        }
        out += EscapeControls(v.Title) + QLatin1Char('\t') + DurationText(v.Duration) + QLatin1Char('\t')
               + EscapeControls(format ? format->Text() : QString()) + QLatin1Char('\t')
               + EscapeControls(subtitleNames.join(QStringLiteral(", ")))
               + QLatin1Char('\t') + EscapeControls(conversion);
        // The part of the video, where the row has one.
        const QString range = TimeRange::Text(v.Media.Range);
        if (!range.isEmpty())
            out += QLatin1Char('\t') + range;
        out += QLatin1Char('\n');
        if (out.size() > 64 * 1024)
            print();
        },
        error, false);
    print();
    std::fflush(FOut);
    if (!error.isEmpty()) {
        PrintErr(tr("error: ") + error);
        return ExitFailed;
    }
    return ExitOk;
}
