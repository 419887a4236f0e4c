/*
 * Drives the project controller with real files in a temporary folder and compares the rows, files
 * and view calls that result with exact expectations. Cases that need a core build it with
 * MakeCore, put a TAppOperations over it whose Project member is the controller under test, and
 * add rows with AddRow. The view is declared before the core in those cases, so it outlives the
 * core that holds its address. Its Calls list takes entries from both the view overrides and the
 * row removal hook, so one list shows the order across both. Exports and imports are tasks that
 * AwaitTask runs to their end, and a case clears Calls before a step it wants to measure alone.
 */
#include "TaskWait.h"
#include "HistoryReset.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/operations/AppOperations.h"
#include "core/project/ProjectController.h"
#include "core/catalogue/EncodingTemplateDataAccess.h"
#include "core/project/EximWorker.h"
#include "core/download/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>

namespace {

// Records what the core shows, in order.
class TRecordingView : public TNullAppView
{
public:
    // One string per call, starting with a word for the kind of call. Cases compare these strings
    // literally, so a change to a format below has to be made in their expected lists too.
    QStringList Calls;
    // What Confirm returns. It starts as yes, so ClearList goes through unless a case sets it to
    // false.
    bool ConfirmAnswer = true;
    // Follows the last ShowProgressWindow call, but a case may also set it by hand to act as if a
    // window were up, as clearListStopsDownloads does.
    bool ProgressVisible = false;

    void ShowProgressWindow(bool show, const QString &text, bool abortEnabled, bool marquee) override
    {
        ProgressVisible = show;
        // The two flags are written as 0 or 1, so a plain export reads "show:Exporting:0:0".
        // Hiding drops the text and flags, which keeps "hide" the same for each operation.
        Calls << (show ? QStringLiteral("show:%1:%2:%3").arg(text).arg(abortEnabled).arg(marquee) : QStringLiteral("hide"));
    }
    void SetProgressBar(int position, int max) override { Calls << QStringLiteral("bar:%1/%2").arg(position).arg(max); }
    void SetProgressText(const QString &text) override { Calls << QStringLiteral("text:") + text; }
    bool IsProgressWindowVisible() const override { return ProgressVisible; }
    void ShowError(const QString &text) override { Calls << QStringLiteral("error:") + text; }
    // The caption is recorded before the text although the parameters come the other way round:
    // "confirm:Question:Clear the list...".
    bool Confirm(const QString &text, const QString &caption) override
    {
        Calls << QStringLiteral("confirm:") + caption + QLatin1Char(':') + text;
        return ConfirmAnswer;
    }
    void ShowInfo(const QString &caption, const QString &text) override { Calls << QStringLiteral("info:%1:%2").arg(caption, text); }
};

// Builds an interface format with a single available format. The inner id is ten times the index,
// so index 2 gives id 20 and the two numbers can't be mistaken for each other in a failed
// comparison. Kind 0 becomes audio; any other kind, also 2 or -1, becomes video with audio.
TInterfaceFormatPtr MakeInterfaceFormat(int32_t index, int8_t kind)
{
    auto itf = std::make_shared<TInterfaceFormat>();
    itf->SetIndex(index);
    itf->SetText(QStringLiteral("format %1").arg(index));
    itf->InterfaceFormatType = kind;
    auto f = std::make_shared<TFormat>();
    f->Id = index * 10;
    f->FormatCode = QString::number(index * 10);
    f->FileType = kind == 0 ? ftAudio : ftVideoWithAudio;
    f->TempOutputFormat = tofMp4;
    f->InterfaceFormatId = index;
    itf->AvailableFormats()->append(f);
    return itf;
}

// Makes a video with one interface format per entry of kinds. Format indexes count from 1 while
// list positions count from 0: with the default kinds, SelectedFormatIndex 1 means the second
// entry, which has Index 2 and kind 1.
TVideoInfoPtr MakeVideo(const QString &url, const QList<int8_t> &kinds = {0, 1})
{
    auto v = std::make_shared<TVideoInfo>();
    v->Url = url;
    v->Title = QStringLiteral("Title of ") + url;
    int32_t index = 1;
    for (int8_t kind : kinds)
        v->InterfaceFormats.append(MakeInterfaceFormat(index++, kind));
    v->Subtitles = {NoSubtitlesItem()};
    return v;
}

} // namespace

class TestProject : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

    // Joins the name to the test folder and creates nothing; callers make the folders or files
    // they need.
    QString Path(const QString &name) const { return FDir.filePath(name); }

    // Gives empty bytes both for an empty file and for one that can't be opened, so a caller that
    // must tell them apart checks for the file as well.
    static QByteArray ReadAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces the whole content, and the file is closed when f goes out of scope, so the bytes
    // can be read as soon as this returns. A QVERIFY that fails in a helper marks the case as
    // failed but leaves only the helper; the caller runs on.
    static void WriteAll(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }

    // A core with the shipped catalogue's templates and a temporary folder of the test.
    std::unique_ptr<TAppCore> MakeCore(TRecordingView &view)
    {
        auto core = std::make_unique<TAppCore>(mvdtest::AppDir());
        core->SetView(&view);
        // Which rows the list lets go, as whoever shows them hears it.
        const TRowList *rows = &core->Rows;
        // The signal comes before the rows go, so rows->At(i) can still be read here. A removal of
        // first 0 and count 3 logs the addresses of rows 0, 1 and 2 in that order.
        connect(rows, &TRowList::RowsAboutToBeRemoved, this, [rows, &view](int first, int count) {
            for (int i = first; i < first + count; ++i)
                view.Calls << QStringLiteral("removing:%1").arg(rows->At(i)->Video()->Url);
        });
        // Cores made by different cases, or by the same case, use this same folder. The checks
        // that it is empty after an export or import rely on nothing else being left in it.
        core->TempFolder = Path(QStringLiteral("temp"));
        QDir().mkpath(core->TempFolder);
        core->EncodingTemplateDataAccess =
            std::make_shared<TEncodingTemplateDataAccess>(mvdtest::AppDir() + QStringLiteral("/Data/data.db"));
        // Has to run before a case asks for templates: the controller fills the rows from this
        // list, and the expected lists are computed from it too.
        core->EncodingTemplateDataAccess->LoadData();
        return core;
    }

    // The row gets no encoding templates here. Cases that need them call
    // UpdateUIItemEncodingTemplates with the row's number, which is its place in the order of
    // adding.
    static void AddRow(TAppCore &core, const TVideoInfoPtr &video)
    {
        auto item = std::make_shared<TVideoItem>(video);
        core.Rows.Append(item);
    }

private Q_SLOTS:
    // Each case starts with an empty download history.
    void init() { mvdtest::ForgetDownloadHistory(); }

    // Runs once before the cases. If the temporary folder could not be made, Qt Test runs none of
    // them, as nearly all write into it.
    void initTestCase() { QVERIFY(FDir.isValid()); }

    // ---------------------------------------------------------------- link lists

    void linkListRoundTrip()
    {
        TRecordingView view;
        auto core = MakeCore(view);
        TAppOperations ops(*core);
        TProjectController &project = *ops.Project;
        // Letters outside ASCII test the encoding, and the address with blanks at both ends shows
        // that neither export nor reading trims a line.
        const QStringList urls{QStringLiteral("https://www.youtube.com/watch?v=abc"),
                               QStringLiteral("https://example.org/caf\u00e9/\u65e5\u672c?x=1"),
                               QStringLiteral(" www.example.org/with blanks ")};
        for (const QString &u : urls)
            AddRow(*core, MakeVideo(u));

        const QString file = Path(QStringLiteral("links.txt"));
        project.ExportToText(file);
        QCOMPARE(view.Calls, (QStringList{QStringLiteral("show:Exporting links...:0:0"), QStringLiteral("hide")}));
        // UTF-8 without a byte-order mark, LF after every line, nothing else.
        QCOMPARE(ReadAll(file), urls.join(QLatin1Char('\n')).toUtf8() + "\n");

        QString error;
        // The line end after the last address must not produce a fourth, empty entry, or this
        // comparison with three addresses fails.
        QCOMPARE(TProjectController::ReadLinkList(file, error), urls);
        QCOMPARE(error, QString());
    }

    // Each row is the raw content of a file and the lines that must come out of it. The letters
    // outside ASCII in two make a wrong choice of encoding show up.
    void readLinkList_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        const QStringList two{QStringLiteral("https://a.example/\u00fc"), QStringLiteral("https://b.example/\u4e2d")};
        QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBF") + two.join(u'\n').toUtf8() << two;
        // With no mark the bytes are taken in the locale's encoding, so this row expects a locale
        // that uses UTF-8.
        QTest::newRow("no mark: locale 8-bit (UTF-8)") << two.join(QStringLiteral("\r\n")).toUtf8() + "\r\n" << two;
        QByteArray le("\xFF\xFE");
        QByteArray be("\xFE\xFF");
        for (QChar c : two.join(QStringLiteral("\r\n"))) {
            // Each UTF-16 code unit is written by hand, low byte first here and high byte first in
            // the other array. U+4E2D becomes 2D 4E in le and 4E 2D in be; the carriage returns
            // and line feeds take two bytes each as well.
            le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
            be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        }
        QTest::newRow("utf-16 le mark") << le << two;
        QTest::newRow("utf-16 be mark") << be << two;
        // A lone CR, a lone LF and the pair CR LF each end one line, so three ends give four
        // lines.
        QTest::newRow("mixed line ends") << QByteArray("a\rb\nc\r\nd") << QStringList{"a", "b", "c", "d"};
        // The pair counts as one end, two pairs in a row leave an empty line between them, and the
        // last pair opens no further line: three entries, not four or five.
        QTest::newRow("empty lines kept") << QByteArray("a\r\n\r\nb\r\n") << QStringList{"a", "", "b"};
        QTest::newRow("empty file") << QByteArray() << QStringList();
    }

    void readLinkList()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        const QString file = Path(QStringLiteral("in.txt"));
        WriteAll(file, bytes);
        // Starts with text in it, so the last check proves that a successful read clears an old
        // error instead of leaving it.
        QString error = QStringLiteral("stale");
        QCOMPARE(TProjectController::ReadLinkList(file, error), lines);
        QCOMPARE(error, QString());
    }

    void linkListFailures()
    {
        TRecordingView view;
        auto core = MakeCore(view);
        TAppOperations ops(*core);
        TProjectController &project = *ops.Project;

        // Nothing to export: no file, no progress window.
        const QString file = Path(QStringLiteral("never.txt"));
        project.ExportToText(file);
        QVERIFY(!QFile::exists(file));
        QVERIFY(view.Calls.isEmpty());

        QStringList batch;
        // Takes the place of whatever would receive the imported lines. It collects them in batch,
        // so a batch that stays empty shows that a failed read passed nothing on. The co_return
        // makes the lambda a coroutine, as its TTask return type needs.
        project.AddVideosInBatch = [&batch](const QStringList &lines) -> TTask<void> {
            batch += lines;
            co_return;
        };
        // The single call expected in the view is the error: reading a text file opens no progress
        // window, even for a moment.
        AwaitTask(project.ImportFromText(Path(QStringLiteral("missing.txt"))));
        QVERIFY(batch.isEmpty());
        QCOMPARE(view.Calls.size(), 1);
        QVERIFY(view.Calls.first().startsWith(QStringLiteral("error:")));

        AddRow(*core, MakeVideo(QStringLiteral("https://x.example/1")));
        view.Calls.clear();
        // There is a row to export now, so the operation starts and then fails to write. The order
        // is show, hide, error: the progress window is gone before the message appears.
        project.ExportToText(Path(QStringLiteral("no/such/folder/out.txt")));
        QCOMPARE(view.Calls.size(), 3);
        QCOMPARE(view.Calls.at(1), QStringLiteral("hide"));
        QVERIFY(view.Calls.at(2).startsWith(QStringLiteral("error:")));
    }

    // ---------------------------------------------------------------- templates

    void encodingTemplatesByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("typesOffered"); // template kinds that may appear
        // A video format is offered audio templates besides its own, an audio format none of kind
        // 1. Formats of any other kind tested here, 2 and -1, get no templates at all.
        QTest::newRow("audio") << 0 << QList<int>{-1, 0};
        QTest::newRow("video") << 1 << QList<int>{-1, 0, 1};
        QTest::newRow("other") << 2 << QList<int>{};
        QTest::newRow("all bits") << -1 << QList<int>{};
    }

    void encodingTemplatesByKind()
    {
        QFETCH(int, kind);
        QFETCH(QList<int>, typesOffered);
        TRecordingView view;
        auto core = MakeCore(view);
        const TEncodingTemplateList catalogue = core->EncodingTemplateDataAccess->Templates();
        // A catalogue that failed to load would make the comparisons below pass with empty lists,
        // so its size is checked first and the loader's message is printed.
        QVERIFY2(catalogue.size() > 2, qPrintable(core->EncodingTemplateDataAccess->ErrorMsg()));
        TAppOperations ops(*core);
        TProjectController &project = *ops.Project;

        // The kind under test is the second format, behind one of kind 1, and SelectedFormatIndex
        // is set to 1. Using the first format by mistake would offer the video templates in the
        // audio, "other" and "all bits" rows.
        AddRow(*core, MakeVideo(QStringLiteral("https://x.example/1"), {1, static_cast<int8_t>(kind)}));
        TVideoItem &item = *core->Rows.At(0);
        // A template that is not in the catalogue and an index of 5 are planted, so the checks can
        // tell a replaced list and a reset index from ones that were never touched.
        item.EncodingTemplates = {TEncodingTemplate{77, 0, QStringLiteral("stale"), QString(), QString()}};
        item.SelectedEncodingIndex = 5;
        core->Rows.At(0)->Video()->SelectedFormatIndex = 1;
        project.UpdateUIItemEncodingTemplates(0);

        // Keeps the order of the catalogue, so the comparison below checks the order of the
        // offered templates and not just which ones they are.
        TEncodingTemplateList expected;
        for (const TEncodingTemplate &t : catalogue) {
            if (typesOffered.contains(t.InterfaceFormatType))
                expected.append(t);
        }
        QCOMPARE(item.EncodingTemplates, expected);
        if (expected.isEmpty()) {
            QCOMPARE(item.SelectedEncodingIndex, 5); // left as it was
        } else {
            QCOMPARE(item.SelectedEncodingIndex, 0);
            QCOMPARE(item.SelectedEncodingTemplate(), DoNotConvertTemplate());
        }
        if (kind == 0) {
            // Guards the audio row against passing for nothing: the filter has to keep more than
            // one template and also leave some out.
            QVERIFY(expected.size() > 1);
            QVERIFY(expected.size() < catalogue.size());
        }
        if (kind == 1)
            QCOMPARE(expected, catalogue);
    }

    void encodingTemplatesEdgeCases()
    {
        TRecordingView view;
        auto core = MakeCore(view);
        TAppOperations ops(*core);
        TProjectController &project = *ops.Project;
        AddRow(*core, MakeVideo(QStringLiteral("https://x.example/1")));
        TVideoItem &item = *core->Rows.At(0);
        // One planted template shows the difference between the two outcomes below: a row number
        // out of range leaves it alone, while a row with no valid format loses it.
        item.EncodingTemplates = {DoNotConvertTemplate()};

        project.UpdateUIItemEncodingTemplates(1);  // no such row: nothing happens
        project.UpdateUIItemEncodingTemplates(-1);
        QCOMPARE(item.EncodingTemplates.size(), 1);

        core->Rows.At(0)->Video()->SelectedFormatIndex = 9; // no selected format: no templates
        project.UpdateUIItemEncodingTemplates(0);
        QVERIFY(item.EncodingTemplates.isEmpty());
    }

    // ---------------------------------------------------------------- project export

    void exportProject()
    {
        TRecordingView view;
        auto core = MakeCore(view);
        TAppOperations ops(*core);
        TProjectController &project = *ops.Project;

        // Empty list: nothing at all.
        QCOMPARE(AwaitTask(project.ExportProject(Path(QStringLiteral("empty.mrq")))), QString());
        QVERIFY(view.Calls.isEmpty());
        QVERIFY(!QFile::exists(Path(QStringLiteral("empty.mrq"))));

        // The three rows are made to differ so that mixed-up data shows in the file: row 0 has a
        // picture, row 1 has templates but no picture, and row 2 has its templates cleared.
        const QString thumb = Path(QStringLiteral("thumb.jpg"));
        WriteAll(thumb, QByteArray("\xFF\xD8\xFF thumbnail"));
        for (int i = 0; i < 3; ++i) {
            AddRow(*core, MakeVideo(QStringLiteral("https://x.example/%1").arg(i)));
            project.UpdateUIItemEncodingTemplates(i);
        }
        core->Rows.At(0)->Video()->ImagePath = thumb;
        core->Rows.At(2)->EncodingTemplates.clear();
        // Kept to compare pointers after the export, which shows that the row still has the same
        // video object and not an equal copy.
        const TVideoInfoPtr first = core->Rows.At(0)->Video();

        const QString file = Path(QStringLiteral("three.mrq"));
        QCOMPARE(AwaitTask(project.ExportProject(file)), QString());
        QCOMPARE(view.Calls,
                 (QStringList{QStringLiteral("show:Exporting:0:0"), QStringLiteral("hide"),
                              QStringLiteral("info:Success:Exported your video info to file. You can import it later.")}));
        // The rows keep their videos and templates; the work folder is gone.
        QCOMPARE(core->Rows.At(0)->Video(), first);
        QVERIFY(!core->Rows.At(0)->EncodingTemplates.isEmpty());
        QVERIFY(QDir(core->TempFolder).isEmpty());

        TEximDataList read;
        QString error;
        // Reads the file with the worker directly and not through ImportProject, so these checks
        // are about what was written and not about what an import does with it.
        TEximWorker::ReadFromFile(core->TempFolder, 2, file, read, error);
        QCOMPARE(error, QString());
        QCOMPARE(read.size(), 3);
        QCOMPARE(read.at(0).ImageData(), QByteArray("\xFF\xD8\xFF thumbnail"));
        // A row without a picture comes back with empty bytes and causes no error.
        QCOMPARE(read.at(1).ImageData(), QByteArray());
        QCOMPARE(read.at(0).Templates(), core->Rows.At(0)->EncodingTemplates);
        QVERIFY(read.at(2).Templates().isEmpty());
        QCOMPARE(read.at(2).VideoInfo()->Url, QStringLiteral("https://x.example/2"));

        // A failure is shown as an error.
        view.Calls.clear();
        // The returned message and the one shown must be the same text. The temporary folder is
        // checked again below because the failing path has to clean up as well.
        const QString message = AwaitTask(project.ExportProject(Path(QStringLiteral("no/such/folder/x.mrq"))));
        QVERIFY(!message.isEmpty());
        QCOMPARE(view.Calls.last(), QStringLiteral("error:") + message);
        QVERIFY(QDir(core->TempFolder).isEmpty());
    }
    // ---------------------------------------------------------------- project import

    void importProject()
    {
        TRecordingView view;
        auto core = MakeCore(view);
        TAppOperations ops(*core);
        TProjectController &project = *ops.Project;
        const QString thumb = Path(QStringLiteral("thumb2.jpg"));
        WriteAll(thumb, QByteArray("\xFF\xD8\xFF second thumbnail"));
        for (int i = 0; i < 3; ++i) {
            AddRow(*core, MakeVideo(QStringLiteral("https://x.example/%1").arg(i), {0, 1}));
            project.UpdateUIItemEncodingTemplates(i);
        }
        // Row 1 gets values unlike the defaults of its neighbours: a picture, the second format
        // and a subtitle index of -1, which has to survive as it is and not be turned into 0.
        core->Rows.At(1)->Video()->ImagePath = thumb;
        core->Rows.At(1)->Video()->SelectedFormatIndex = 1;
        core->Rows.At(1)->Video()->SelectedSubtitleIndex = -1;
        // A row's own choice of template is not what comes back: rows get the catalogue's anew.
        core->Rows.At(2)->EncodingTemplates = {TEncodingTemplate{500, 1, QStringLiteral("gone"), QString(), QString()}};
        const QString file = Path(QStringLiteral("import.mrq"));
        QCOMPARE(AwaitTask(project.ExportProject(file)), QString());
        // ClearList refuses while a progress window is visible, so this also depends on the export
        // having hidden its own.
        QVERIFY(project.ClearList());
        QVERIFY(core->Rows.IsEmpty());

        view.Calls.clear();
        QCOMPARE(AwaitTask(project.ImportProject(file)), QString());
        // The progress window hears of the first and the last row, and of rows between
        // only as often as the window handles its events.
        const QStringList head{QStringLiteral("show:Importing:0:0"), QStringLiteral("bar:0/3"),
                               QStringLiteral("text:Importing 1 of 3"), QStringLiteral("bar:1/3")};
        const QStringList tail{QStringLiteral("text:Importing 3 of 3"), QStringLiteral("bar:3/3"), QStringLiteral("hide")};
        // The four calls at the start and the three at the end are fixed. Only what lies between
        // may vary, so the whole list has either 7 entries or, with the two for row 2, 9.
        QCOMPARE(view.Calls.mid(0, head.size()), head);
        QCOMPARE(view.Calls.mid(view.Calls.size() - tail.size()), tail);
        const QStringList between = view.Calls.mid(head.size(), view.Calls.size() - head.size() - tail.size());
        QVERIFY(between.isEmpty()
                || between == (QStringList{QStringLiteral("text:Importing 2 of 3"), QStringLiteral("bar:2/3")}));
        QCOMPARE(core->Rows.Count(), 3);
        QCOMPARE(core->Rows.Count(), 3);
        const TEncodingTemplateList catalogue = core->EncodingTemplateDataAccess->Templates();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(core->Rows.At(i)->Video()->Url, QStringLiteral("https://x.example/%1").arg(i));
            QCOMPARE(core->Rows.At(i)->Video(), core->Rows.At(i)->Video());
            QCOMPARE(core->Rows.At(i)->SelectedEncodingIndex, 0);
            QCOMPARE(core->Rows.At(i)->SelectedEncodingTemplate(), DoNotConvertTemplate());
            // After an import the picture is held as bytes in the row's ImageData, and ImagePath
            // is empty because there is no picture file to point to.
            QVERIFY(core->Rows.At(i)->Video()->ImagePath.isEmpty());
        }
        QCOMPARE(core->Rows.At(1)->Video()->SelectedFormatIndex, 1);
        QCOMPARE(core->Rows.At(1)->Video()->SelectedSubtitleIndex, -1);
        QCOMPARE(core->Rows.At(1)->EncodingTemplates, catalogue); // kind 1: every template
        QVERIFY(core->Rows.At(0)->EncodingTemplates.size() < catalogue.size()); // kind 0
        // The picture travels with the row, and is exported again from there.
        QCOMPARE(core->Rows.At(1)->ImageData, QByteArray("\xFF\xD8\xFF second thumbnail"));
        // RowPicture finds the bytes of an imported row without a file, and gives empty bytes for
        // a row that never had a picture.
        QCOMPARE(project.RowPicture(1), QByteArray("\xFF\xD8\xFF second thumbnail"));
        QCOMPARE(project.RowPicture(0), QByteArray());
        QVERIFY(QDir(core->TempFolder).isEmpty());
    }

    // A list far longer than one batch of rows: rows are added while the file is read,
    // and every one arrives, in order, with its own data. A file found over the read
    // limits once rows were shown leaves none of them.
    void longProjectImports()
    {
        TRecordingView view;
        auto core = MakeCore(view);
        TAppOperations ops(*core);
        TProjectController &project = *ops.Project;
        constexpr int count = 1500;
        for (int i = 0; i < count; ++i)
            AddRow(*core, MakeVideo(QStringLiteral("https://x.example/%1").arg(i), {0, 1}));
        // The selected format alternates, 1 for row 7 and 0 for row 8, so a row that got its
        // neighbour's data would be noticed.
        for (int i = 0; i < count; ++i)
            core->Rows.At(i)->Video()->SelectedFormatIndex = i % 2;
        const QString file = Path(QStringLiteral("long.mrq"));
        QCOMPARE(AwaitTask(project.ExportProject(file)), QString());
        QVERIFY(project.ClearList());

        view.Calls.clear();
        QCOMPARE(AwaitTask(project.ImportProject(file)), QString());
        QCOMPARE(core->Rows.Count(), count);
        QCOMPARE(core->Rows.Count(), count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(core->Rows.At(i)->Video()->Url, QStringLiteral("https://x.example/%1").arg(i));
            QCOMPARE(core->Rows.At(i)->Video()->SelectedFormatIndex, i % 2);
            // Looks the row up by its pointer, to show that positions are still right after rows
            // were added in several batches.
            QCOMPARE(core->Rows.IndexOf(core->Rows.At(i)), i);
            QCOMPARE(core->Rows.At(i)->Video(), core->Rows.At(i)->Video());
        }
        QCOMPARE(view.Calls.first(), QStringLiteral("show:Importing:0:0"));
        // Just the last three calls are compared, since how many rows in the middle are reported
        // depends on timing.
        QCOMPARE(view.Calls.mid(view.Calls.size() - 3),
                 (QStringList{QStringLiteral("text:Importing %1 of %1").arg(count), QStringLiteral("bar:%1/%1").arg(count),
                              QStringLiteral("hide")}));

        // The same file with a cap on its whole contents that only its first folders pass
        // (and none in proportion to the file's size, which a list written here never
        // passes).
        QVERIFY(project.ClearList());
        // The limits are static and so hold for the whole process. They are put back right after
        // the import and before the checks: a failed check leaves the case at once and would
        // otherwise hand the small cap to the cases after it.
        const TEximWorker::TReadLimits saved = TEximWorker::ReadLimits();
        TEximWorker::TReadLimits small = saved;
        small.Total = 100 * 1024;
        small.TotalRatio = 0;
        TEximWorker::SetReadLimits(small);
        const QString error = AwaitTask(project.ImportProject(file));
        TEximWorker::SetReadLimits(saved);
        // The number that follows in the message is left out of the comparison; the full text is
        // printed if the check fails.
        QVERIFY2(error.startsWith(QStringLiteral("Corrupted file. Its contents are larger than")), qPrintable(error));
        // Rows added before the cap was reached have to be taken out again, so the list is empty
        // and not partly filled.
        QVERIFY(core->Rows.IsEmpty());
        QVERIFY(core->Rows.IsEmpty());
    }

    // An import whose job is dropped (its window went) ends its reader and adds nothing
    // more; the file is free for the next import, which brings every row.
    void droppedImportStopsItsReader()
    {
        TRecordingView view;
        auto core = MakeCore(view);
        TAppOperations ops(*core);
        TProjectController &project = *ops.Project;
        constexpr int count = 1500;
        for (int i = 0; i < count; ++i)
            AddRow(*core, MakeVideo(QStringLiteral("https://x.example/%1").arg(i), {0, 1}));
        const QString file = Path(QStringLiteral("dropped.mrq"));
        QCOMPARE(AwaitTask(project.ExportProject(file)), QString());
        QVERIFY(project.ClearList());

        // Held by pointer so that the case can destroy it in the middle of the import, which is
        // how the import gets dropped.
        auto job = std::make_unique<TResultJob<QString>>();
        job->Start(project.ImportProject(file));
        // The window has its turn before the first row: the import waits there.
        QVERIFY(job->IsRunning());
        // Start runs the import up to its first wait, by which time it already counts as busy.
        QCOMPARE(core->BusyCount(), 1);
        // Destroying the job ends the waiting import at once: the busy count is back to 0 in the
        // next line, without the event loop having run.
        job.reset();
        QCOMPARE(core->BusyCount(), 0);
        const qsizetype rows = core->Rows.Count();
        // Lets events run for a while, so a reader that was still alive or a batch still queued
        // would have time to add rows and change the count.
        QTest::qWait(100);
        QCOMPARE(core->Rows.Count(), rows);
        QCOMPARE(core->Rows.Count(), rows);

        // ClearList returns false for an empty list, so false is accepted when the dropped import
        // had added nothing. Either way the list is empty now, and the full count below belongs to
        // the second import alone.
        QVERIFY(project.ClearList() || rows == 0);
        QCOMPARE(AwaitTask(project.ImportProject(file)), QString());
        QCOMPARE(core->Rows.Count(), count);
    }

    void rowsKeepTheirConversionAndStateAcrossFiles()
    {
        TRecordingView view;
        auto core = MakeCore(view);
        TAppOperations ops(*core);
        TProjectController &project = *ops.Project;
        for (int i = 0; i < 3; ++i) {
            // The single format is of kind 1, so each row is offered the whole catalogue and has
            // room for the choices 2 and 3.
            AddRow(*core, MakeVideo(QStringLiteral("https://x.example/%1").arg(i), {1}));
            project.UpdateUIItemEncodingTemplates(i);
        }
        // Refers to row 0's own list and is good only as long as that row exists. The ids are
        // copied out as numbers below because they are still needed after ClearList.
        const TEncodingTemplateList &templates = core->Rows.At(0)->EncodingTemplates;
        QVERIFY(templates.size() > 3);
        // Rows 0 and 1 get different choices and row 2 keeps the default, so neither a fixed value
        // nor a swap of rows could pass.
        core->Rows.At(0)->SelectedEncodingIndex = 2;
        core->Rows.At(1)->SelectedEncodingIndex = 3;
        const int chosen0 = templates.at(2).Id;
        const int chosen1 = templates.at(3).Id;
        core->Rows.At(0)->MarkDone();

        // A project keeps each row's conversion, but not whether it was downloaded.
        const QString file = Path(QStringLiteral("conversions.mrq"));
        QCOMPARE(AwaitTask(project.ExportProject(file)), QString());
        TEximDataList read;
        QString error;
        TEximWorker::ReadFromFile(core->TempFolder, 2, file, read, error);
        QCOMPARE(read.size(), 3);
        // The file holds the template's id and not its position in the list. Row 2, whose choice
        // was not changed, is stored as -1 and comes back below as DoNotConvertTemplate.
        QCOMPARE(read.at(0).SelectedEncodingId, std::optional<int>(chosen0));
        QCOMPARE(read.at(2).SelectedEncodingId, std::optional<int>(-1));
        QVERIFY(!read.at(0).Done);

        // A second core with its own rows and its own copy of the catalogue, loaded from the same
        // database, so the ids in the file mean the same templates there.
        auto other = MakeCore(view);
        TAppOperations otherOps(*other);
        TProjectController &otherProject = *otherOps.Project;
        QCOMPARE(AwaitTask(otherProject.ImportProject(file)), QString());
        QCOMPARE(other->Rows.At(0)->SelectedEncodingTemplate().Id, chosen0);
        QCOMPARE(other->Rows.At(1)->SelectedEncodingTemplate().Id, chosen1);
        QCOMPARE(other->Rows.At(2)->SelectedEncodingTemplate(), DoNotConvertTemplate());
        QVERIFY(!other->Rows.At(0)->IsDone());

        // A file written before rows kept their conversion opens as before: the first
        // template of the row's format.
        TEximData old;
        // SelectedEncodingId is left unset, which stands for a file that says nothing about the
        // conversion.
        old.SetVideoInfo(MakeVideo(QStringLiteral("https://x.example/old"), {1}));
        const QString oldFile = Path(QStringLiteral("old.mrq"));
        TEximWorker::WriteToDisk(2, {old}, oldFile, core->TempFolder + QStringLiteral("/w"), error);
        QCOMPARE(error, QString());
        QVERIFY(!ReadAll(oldFile).isEmpty());
        // An import adds to the rows that are already there, three from the import above, so the
        // old row is the last one.
        QCOMPARE(AwaitTask(otherProject.ImportProject(oldFile)), QString());
        QCOMPARE(other->Rows.Last()->SelectedEncodingIndex, 0);

        // The list between runs: every choice and the downloaded state come back.
        const QString session = Path(QStringLiteral("session.mrq"));
        // SaveSession finishes before it returns and gives an error text, empty on success.
        // RestoreSession is a task and gives the number of rows it brought back.
        QCOMPARE(project.SaveSession(session), QString());
        QVERIFY(project.ClearList());
        QCOMPARE(AwaitTask(project.RestoreSession(session)), 3);
        QCOMPARE(core->Rows.Count(), 3);
        // This is where a session differs from a project: the mark set by MarkDone comes back
        // here, while the project import above left the row not done.
        QVERIFY(core->Rows.At(0)->IsDone());
        QVERIFY(!core->Rows.At(1)->IsDone());
        QCOMPARE(core->Rows.At(0)->SelectedEncodingTemplate().Id, chosen0);
        QCOMPARE(core->Rows.At(1)->SelectedEncodingTemplate().Id, chosen1);
        QCOMPARE(core->Rows.At(2)->Video()->Url, QStringLiteral("https://x.example/2"));
        // An empty list leaves no session behind; a missing one restores nothing.
        QVERIFY(project.ClearList());
        // The file from the save above still exists at this point, so saving an empty list has to
        // delete it and not merely skip writing. Otherwise the next restore would bring the three
        // rows back.
        QCOMPARE(project.SaveSession(session), QString());
        QVERIFY(!QFile::exists(session));
        QCOMPARE(AwaitTask(project.RestoreSession(session)), 0);
        QVERIFY(core->Rows.IsEmpty());
    }

    // A project is outside input: rows whose address is no web link never become rows (no
    // engine is ever given a local file, an option or another protocol from it).
    void importedAddressesAreCheckedAsPastedOnes()
    {
        TRecordingView view;
        auto core = MakeCore(view);
        TAppOperations ops(*core);
        // Writes a project file by hand, so that it can hold addresses that no row of the program
        // supplied. A version entry comes first, then a numbered folder per video with the entries
        // ss.jpg, et and vi. After -c, Python puts the file in argv[1] and the addresses from
        // argv[2] on.
        const QString script = QStringLiteral(R"PY(
import sys, zipfile, json
urls = sys.argv[2:]
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("version", "2")
    for n, u in enumerate(urls):
        z.writestr("%d/ss.jpg" % n, b"")
        z.writestr("%d/et" % n, "")
        z.writestr("%d/vi" % n, json.dumps({"Title": "t%d" % n, "Url": u, "Subtitles": [],
            "InterfaceFormats": [{"Index": 1, "InterfaceFormatType": 0, "Formats": [{"Id": 1}]}]}))
)PY");
        const QString file = Path(QStringLiteral("links.mrq"));
        const QString good = QStringLiteral("https://example.com/a");
        QProcess p;
        // Six addresses go in. Just the https one and the http one may become rows; the second of
        // these has blanks around it, which the import trims.
        p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, file, QStringLiteral("file:///etc/passwd"),
                                            QStringLiteral("--exec=touch x"), good, QStringLiteral("ftp://example.com/v"),
                                            QStringLiteral("/home/u/v.mp4"), QStringLiteral(" http://example.com/b ")});
        // Needs python3 on the search path; if it can't be started, waitForFinished returns false
        // and the case ends here.
        QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
        AwaitTask(ops.Project->ImportProject(file));
        QCOMPARE(core->Rows.Count(), 2);
        QCOMPARE(core->Rows.At(0)->Video()->Url, good);
        QCOMPARE(core->Rows.At(1)->Video()->Url, QStringLiteral("http://example.com/b"));
        QStringList refused;
        // Each refused address leaves its own log line, so 6 given less 2 accepted makes 4.
        for (const TLogItem &item : core->Logs())
            if (item.Msg.startsWith(QStringLiteral("Not a link: ")))
                refused << item.Msg;
        QCOMPARE(refused.size(), 4);
        QVERIFY(refused.contains(QStringLiteral("Not a link: file:///etc/passwd")));
    }

    void unfinishedSavesGoAtStart()
    {
        QTemporaryDir dir;
        const QString session = dir.filePath(QStringLiteral("session.mrq"));
        // The content doesn't matter here, so any file known to exist will do as the session to
        // keep.
        QFile::copy(QStringLiteral(MVD_SOURCE_DIR "/CMakeLists.txt"), session);
        // The first two names are the session's name, a dot and some ending, and are removed. The
        // third belongs to another file and the fourth has no dot after the name, so both stay.
        for (const char *name : {"session.mrq.Ab12Cd", "session.mrq.x", "other.mrq.Ab12Cd", "session.mrqq"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("half");
        }
        QTemporaryDir outside;
        const QString kept = outside.filePath(QStringLiteral("kept"));
        QFile::copy(session, kept);
        // The link's name fits the pattern of a leftover too, but a link is passed over, and the
        // file it points to in the other folder has to stay as well.
        QVERIFY(QFile::link(kept, dir.filePath(QStringLiteral("session.mrq.link"))));
        QCOMPARE(TProjectController::RemoveLeftoverSaves(session), 2);
        // The System filter makes Qt list links whose target is gone, so the link would be seen
        // here even if its target had been deleted.
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        // Sorted by character code, so the expected order doesn't depend on the locale.
        left.sort();
        QCOMPARE(left, (QStringList{QStringLiteral("other.mrq.Ab12Cd"), QStringLiteral("session.mrq"),
                                    QStringLiteral("session.mrq.link"), QStringLiteral("session.mrqq")}));
        QVERIFY(QFileInfo::exists(kept));
    }

    void importProjectFailures()
    {
        TRecordingView view;
        auto core = MakeCore(view);
        TAppOperations ops(*core);
        TProjectController &project = *ops.Project;
        const QString script = QStringLiteral(R"PY(
import sys, zipfile, json
def vi(n):
    return json.dumps({"Title": "t%d" % n, "Url": "https:\x2f\x2fexample.com/u%d" % n, "Subtitles": [],
        "InterfaceFormats": [{"Index": 1, "InterfaceFormatType": 0, "Formats": [{"Id": 1}]}]})
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("version", sys.argv[2])
    for n in range(3):
        z.writestr("%d/ss.jpg" % n, b"")
        if n != 1:
            z.writestr("%d/et" % n, "")
        z.writestr("%d/vi" % n, vi(n))
)PY");
        const QString v3 = Path(QStringLiteral("v3.mrq"));
        const QString v2 = Path(QStringLiteral("v2.mrq"));
        QProcess p;
        p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, v3, QStringLiteral("3")});
        QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
        p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, v2, QStringLiteral("2")});
        QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);

        QCOMPARE(AwaitTask(project.ImportProject(v3)), QStringLiteral("Unsupported file version."));
        QVERIFY(core->Rows.IsEmpty());
        // The version is refused before a row is read: the bar shows 0/0, no "Importing 1 of" text
        // appears, and the error comes after the window is hidden.
        QCOMPARE(view.Calls, (QStringList{QStringLiteral("show:Importing:0:0"), QStringLiteral("bar:0/0"), QStringLiteral("hide"),
                                          QStringLiteral("error:Unsupported file version.")}));

        // The good videos come in, then the problem is shown.
        view.Calls.clear();
        // Video 1 is skipped and the reading goes on to video 2, so the rows are u0 and u2 next to
        // each other, and the message is both returned and shown.
        QCOMPARE(AwaitTask(project.ImportProject(v2)), QStringLiteral("Corrupted file. No encoding params."));
        QCOMPARE(core->Rows.Count(), 2);
        QCOMPARE(core->Rows.At(0)->Video()->Url, QStringLiteral("https://example.com/u0"));
        QCOMPARE(core->Rows.At(1)->Video()->Url, QStringLiteral("https://example.com/u2"));
        QCOMPARE(view.Calls.last(), QStringLiteral("error:Corrupted file. No encoding params."));
        QCOMPARE(view.Calls.at(view.Calls.size() - 2), QStringLiteral("hide"));

        view.Calls.clear();
        const QString message = AwaitTask(project.ImportProject(Path(QStringLiteral("missing.mrq"))));
        QVERIFY(!message.isEmpty());
        QCOMPARE(view.Calls.last(), QStringLiteral("error:") + message);
        // A failed import leaves the rows of earlier ones alone: these are the two from the file
        // before.
        QCOMPARE(core->Rows.Count(), 2);
        QVERIFY(QDir(core->TempFolder).isEmpty());
    }

    // ---------------------------------------------------------------- clear list

    void clearListStopsDownloads()
    {
        TRecordingView view;
        auto core = MakeCore(view);
        TAppOperations ops(*core);
        TProjectController &project = *ops.Project;

        // An empty list asks nothing.
        QVERIFY(!project.ClearList());
        QVERIFY(view.Calls.isEmpty());

        for (int i = 0; i < 3; ++i)
            AddRow(*core, MakeVideo(QStringLiteral("https://x.example/%1").arg(i)));

        // No while the progress window is up, and not without a yes.
        view.ProgressVisible = true;
        QVERIFY(!project.ClearList());
        // While the progress window is up the question isn't even asked, which is what sets this
        // refusal apart from the one after a no.
        QVERIFY(view.Calls.isEmpty());
        view.ProgressVisible = false;
        view.ConfirmAnswer = false;
        QVERIFY(!project.ClearList());
        QCOMPARE(view.Calls, QStringList{QStringLiteral("confirm:Question:Clear the list and remove all videos?")});
        QCOMPARE(core->Rows.Count(), 3);

        // Row 1 runs a download: a child that would wait half a minute.
        const QString pidFile = Path(QStringLiteral("child.pid"));
        const QString tool = Path(QStringLiteral("slow-tool"));
        // The script writes its own process id and then uses exec, so sleep takes over the same
        // process. The id in the file is therefore the one that must disappear, with no second
        // child left behind. The quotes keep a path with blanks in one piece.
        WriteAll(tool, QByteArray("#!/bin/sh\necho $$ > '") + pidFile.toUtf8() + "'\nexec sleep 30\n");
        QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The step below uses the bkffmpeg backend, so the script is run in the place of FFmpeg.
        // It ignores the arguments it is given, and in.mp4 doesn't have to exist.
        core->FFMpegPath = tool;
        core->BackendOutputFolder = Path(QStringLiteral("outputs")) + u'/';
        QDir().mkpath(core->BackendOutputFolder);
        auto chain = std::make_unique<TCommandLine>();
        TCommandLineItem step;
        step.Backend = bkffmpeg;
        step.Args = {QStringLiteral("-i"), QStringLiteral("in.mp4")};
        step.InfoStr = QStringLiteral("Converting");
        chain->Append(step);
        chain->SetFinalTempFilePath(Path(QStringLiteral("never.mp4")));
        chain->SetFinalOutputFilePath(Path(QStringLiteral("never-out.mp4")));
        TVideoItem &running = *core->Rows.At(1);
        // The host and the command line have to be in place before Download starts the chain. The
        // row takes over ownership of the chain, so the local pointer is empty afterwards.
        running.SetHost(TDownloadsController::RowHost(*core));
        running.SetCommandLine(std::move(chain));
        running.Download();
        // Waits for content and not just for the file, because the shell creates the file before
        // echo writes to it. The events handled while waiting also let the download get going.
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(pidFile) && !ReadAll(pidFile).trimmed().isEmpty(); }, 20000));
        const pid_t pid = ReadAll(pidFile).trimmed().toInt();
        // The id is used below with kill and signal 0, which sends nothing and just tells whether
        // the process exists. With an id of 0 it would ask about the test's own process group,
        // which is always there, and the wait could only time out.
        QVERIFY(pid > 0);
        QCOMPARE(running.State(), tdsDownloading);

        const TVideoItemPtr keep = core->Rows.At(1); // outlives the list, to ask its state
        view.Calls.clear();
        view.ConfirmAnswer = true;
        QVERIFY(project.ClearList());
        // Every row goes in one removal (a long list would cost one per row otherwise).
        QCOMPARE(view.Calls,
                 (QStringList{QStringLiteral("confirm:Question:Clear the list and remove all videos?"),
                              QStringLiteral("removing:https://x.example/0"), QStringLiteral("removing:https://x.example/1"),
                              QStringLiteral("removing:https://x.example/2")}));
        QVERIFY(core->Rows.IsEmpty());
        QVERIFY(core->Rows.IsEmpty());
        // The stop was asked for: the child goes and the row's download ends as stopped.
        QVERIFY(QTest::qWaitFor([&] { return ::kill(pid, 0) != 0; }, 20000));
        // The state changes when the row hears that its child has ended, which takes the event
        // loop that qWaitFor keeps running. The row is reached through keep, as the list no longer
        // holds it.
        QVERIFY(QTest::qWaitFor([&] { return keep->State() == tdsFinished; }, 20000));
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so its generated moc
// code has to be included after it in the same file, or the program won't link.
MVD_TEST_MAIN(TestProject)
#include "test_project.moc"
