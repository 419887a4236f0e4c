#include "app/Project.h"
#include "utils/TextLines.h"

#include "app/AppCore.h"
#include "app/AppView.h"
#include "app/RowTemplates.h"
#include "app/VideoItem.h"
#include "exim/Worker.h"
#include "utils/Logger.h"
#include "utils/Methods.h"
#include "utils/Wait.h"

#include <QElapsedTimer>

#include <atomic>
#include <thread>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
// How often a long import lets the window handle its events.
constexpr qint64 ImportEventsIntervalMs = 40;
} // namespace

TProjectController::TProjectController(TAppCore &core) : FCore(core)
{
    RowPicture = [this](int index) { return DefaultRowPicture(index); };
    StopRow = [](TVideoItem &item) { item.Stop(); };
}

QByteArray TProjectController::DefaultRowPicture(int index) const
{
    if (index < 0 || index >= FCore.VideoInfos.size() || !FCore.VideoInfos.at(index))
        return {};
    // A row that came from a project shows the picture it brought along.
    if (index < FCore.Items.size() && FCore.Items.at(index) && !FCore.Items.at(index)->ImageData.isEmpty())
        return FCore.Items.at(index)->ImageData;
    const QString path = FCore.VideoInfos.at(index)->ImagePath;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// ---------------------------------------------------------------- link lists

QStringList TProjectController::ReadLinkList(const QString &filePath, QString &errorMsg)
{
    errorMsg.clear();
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly)) {
        errorMsg = f.errorString();
        return {};
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        errorMsg = f.errorString();
        return {};
    }
    // Only the three marks a text editor writes decide; anything else is 8-bit text of
    // this system (UTF-8 here). The decoder drops the mark itself.
    std::optional<QStringConverter::Encoding> encoding;
    if (data.startsWith("\xEF\xBB\xBF"))
        encoding = QStringConverter::Utf8;
    else if (data.startsWith("\xFF\xFE"))
        encoding = QStringConverter::Utf16LE;
    else if (data.startsWith("\xFE\xFF"))
        encoding = QStringConverter::Utf16BE;
    QStringDecoder decoder = encoding ? QStringDecoder(*encoding) : QStringDecoder(QStringDecoder::System);
    return SplitTextLines(decoder.decode(data));
}

bool TProjectController::WriteLinkList(const QString &filePath, const TVideoInfoList &videos, QString &errorMsg)
{
    errorMsg.clear();
    QByteArray data;
    for (const TVideoInfoPtr &v : videos)
        data += (v ? v->Url : QString()).toUtf8() + '\n';
    QSaveFile f(filePath);
    if (!f.open(QIODevice::WriteOnly)) {
        errorMsg = f.errorString();
        return false;
    }
    if (f.write(data) != data.size() || !f.commit()) {
        errorMsg = f.errorString();
        return false;
    }
    return true;
}

void TProjectController::ImportFromText(const QString &filePath)
{
    QString errorMsg;
    const QStringList lines = ReadLinkList(filePath, errorMsg);
    if (!errorMsg.isEmpty()) {
        FCore.View()->ShowError(errorMsg);
        return;
    }
    if (AddVideosInBatch)
        AddVideosInBatch(lines);
}

void TProjectController::ExportToText(const QString &filePath)
{
    if (FCore.VideoInfos.isEmpty())
        return;
    IAppView *view = FCore.View();
    view->ShowProgressWindow(true, QStringLiteral("Exporting links..."), false, false);
    QString errorMsg;
    WriteLinkList(filePath, FCore.VideoInfos, errorMsg);
    view->ShowProgressWindow(false);
    if (!errorMsg.isEmpty())
        view->ShowError(errorMsg);
}

// ---------------------------------------------------------------- project files

QString TProjectController::WriteRows(const QString &filePath, bool withState)
{
    QString errorMsg;
    // The records borrow each row's template list and video; dropping them at the end
    // leaves the rows untouched.
    TEximDataList datas;
    for (int i = 0; i < FCore.VideoInfos.size(); ++i) {
        TEximData data;
        data.SetImageData(RowPicture ? RowPicture(i) : QByteArray());
        if (i < FCore.Items.size() && FCore.Items.at(i)) {
            const TVideoItem &item = *FCore.Items.at(i);
            data.SetTemplates(item.EncodingTemplates);
            if (item.SelectedEncodingIndex >= 0 && item.SelectedEncodingIndex < item.EncodingTemplates.size())
                data.SelectedEncodingId = item.EncodingTemplates.at(item.SelectedEncodingIndex).Id;
            data.Done = withState && item.IsDone();
        }
        data.SetVideoInfo(FCore.VideoInfos.at(i));
        datas.append(data);
    }
    const QString workFolder = FCore.TempFolder + u'/' + NewGuidString();
    TEximWorker::WriteToDisk(TEximWorker::CurrentVersion, datas, filePath, workFolder, errorMsg);
    return errorMsg;
}

namespace {
// Reads a project on a worker thread while the window stays alive: unpacking a long list
// takes seconds, which on the window's thread froze it for as long.
void ReadProjectAside(const QString &tempFolder, const QString &filePath, TEximDataList &datas, QString &errorMsg)
{
    std::atomic<bool> done{false};
    std::thread reader([&] {
        TEximWorker::ReadFromFile(tempFolder, TEximWorker::CurrentVersion, filePath, datas, errorMsg);
        done = true;
    });
    WaitWhile([&done] { return !done.load(); }, 10);
    reader.join();
}
} // namespace

QString TProjectController::SaveSession(const QString &filePath)
{
    if (FCore.VideoInfos.isEmpty()) {
        // An empty list leaves nothing to restore.
        QFile::remove(filePath);
        return QString();
    }
    const QString errorMsg = WriteRows(filePath, true);
    if (!errorMsg.isEmpty())
        FCore.AddToLog(QStringLiteral("Unable to save the list for the next start: ") + errorMsg, ltError);
    return errorMsg;
}

int TProjectController::RestoreSession(const QString &filePath)
{
    if (!QFileInfo(filePath).isFile())
        return 0;
    QString errorMsg;
    TEximDataList datas;
    ReadProjectAside(FCore.TempFolder, filePath, datas, errorMsg);
    const int n = static_cast<int>(datas.size());
    if (n > 0) {
        IAppView *view = FCore.View();
        view->ShowProgressWindow(true, QStringLiteral("Restoring the list"), false, false);
        QElapsedTimer sinceEvents;
        for (int i = 0; i < n; ++i) {
            if (i == 0 || i == n - 1 || sinceEvents.elapsed() >= ImportEventsIntervalMs) {
                view->SetProgressBar(i + 1, n);
                ProcessPendingEvents();
                sinceEvents.start();
            }
            if (AddImportedVideo)
                AddImportedVideo(datas.at(i));
        }
        view->ShowProgressWindow(false);
    }
    // A damaged session is no reason to stop the start; the log says what was lost.
    if (!errorMsg.isEmpty())
        FCore.AddToLog(QStringLiteral("The list of the last run could not be restored completely: ") + errorMsg, ltWarning);
    return n;
}

QString TProjectController::ExportProject(const QString &filePath)
{
    if (FCore.VideoInfos.isEmpty())
        return QString();
    IAppView *view = FCore.View();
    view->ShowProgressWindow(true, QStringLiteral("Exporting"), false, false);

    const QString errorMsg = WriteRows(filePath, false);

    // Leaves the progress window up for a moment so a quick export is still seen; nothing
    // waits where no window shows.
    if (view->ShowsProgressOnScreen()) {
        QElapsedTimer shown;
        shown.start();
        WaitWhile([&shown] { return shown.elapsed() < 250; }, 10);
    }
    view->ShowProgressWindow(false);

    if (errorMsg.isEmpty())
        view->ShowInfo(QStringLiteral("Success"), QStringLiteral("Exported your video info to file. You can import it later."));
    else
        view->ShowError(errorMsg);
    return errorMsg;
}

QString TProjectController::ImportProject(const QString &filePath)
{
    IAppView *view = FCore.View();
    view->ShowProgressWindow(true, QStringLiteral("Importing"), false, false);

    QString errorMsg;
    {
        TEximDataList datas;
        ReadProjectAside(FCore.TempFolder, filePath, datas, errorMsg);
        const int n = static_cast<int>(datas.size());
        view->SetProgressBar(0, n);
        // The window is kept alive a few dozen times a second rather than after every row:
        // each pass lays out and repaints the whole growing list, which made a long import
        // cost time in the square of its length.
        QElapsedTimer sinceEvents;
        for (int i = 0; i < n; ++i) {
            // The progress window shows what it was told when events are handled; telling
            // it every row cost more than the rows themselves.
            if (i == 0 || i == n - 1 || sinceEvents.elapsed() >= ImportEventsIntervalMs) {
                view->SetProgressText(QStringLiteral("Importing %1 of %2").arg(i + 1).arg(n));
                view->SetProgressBar(i + 1, n);
                ProcessPendingEvents();
                sinceEvents.start();
            }
            // The video passes to the core's list; the templates read from the file are
            // not used: the row gets the catalogue's templates anew.
            if (AddImportedVideo)
                AddImportedVideo(datas.at(i));
        }
        Log(QStringLiteral("ImportProject: %1 video(s) from %2").arg(n).arg(filePath), QStringLiteral("Info"));
    }

    view->ShowProgressWindow(false);
    if (!errorMsg.isEmpty())
        view->ShowError(errorMsg);
    return errorMsg;
}

// ---------------------------------------------------------------- list

bool TProjectController::ClearList()
{
    IAppView *view = FCore.View();
    if (view->IsProgressWindowVisible() || FCore.Items.isEmpty())
        return false;
    if (!view->Confirm(QStringLiteral("Clear the list and remove all videos?"), QStringLiteral("Question")))
        return false;

    for (qsizetype i = FCore.Items.size() - 1; i >= 0; --i) {
        const TVideoItemPtr item = FCore.Items.at(i);
        if (item) {
            // A running download must end before its row goes.
            if (StopRow)
                StopRow(*item);
            view->VideoItemRemoving(item.get());
        }
        FCore.Items.removeAt(i);
        if (i < FCore.VideoInfos.size())
            FCore.VideoInfos.removeAt(i);
    }
    FCore.Items.clear();
    FCore.VideoInfos.clear();
    return true;
}

void TProjectController::UpdateUIItemEncodingTemplates(int Index)
{
    FillRowEncodingTemplates(FCore, Index);
}
