// The headless program's progress lines on a terminal: what a finished row leaves above
// the redrawn block, and outside text that must not drive the terminal.
#include "cli/CliProgress.h"
#include "TestEnv.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

namespace {

// Everything a progress printer wrote, as text.
class TCapture
{
public:
    TCapture() { FFile = open_memstream(&FBuffer, &FSize); }
    ~TCapture()
    {
        if (FFile)
            std::fclose(FFile);
        std::free(FBuffer);
    }
    FILE *File() const { return FFile; }
    QString Text()
    {
        std::fflush(FFile);
        return QString::fromUtf8(FBuffer, qsizetype(FSize));
    }

private:
    char *FBuffer = nullptr;
    size_t FSize = 0;
    FILE *FFile = nullptr;
};

// The lines of a terminal picture without the cursor movements.
QStringList Lines(const QString &text)
{
    QString plain = text;
    plain.remove(QStringLiteral("\r\x1b[2K"));
    static const QRegularExpression up(QStringLiteral("\x1b\\[\\d+A"));
    plain.remove(up);
    return plain.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestCliProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A row goes through two steps and ends; the line it leaves shows its end, never the
    // last step's 100% beside the next step's start.
    void finishedRowLeavesItsLastState()
    {
        TCapture out;
        {
            TCliProgress progress(out.File(), true);
            progress.SetTitle(0, QStringLiteral("Clip"));
            progress.SetState(0, QStringLiteral("Downloading video [1/2]"));
            progress.SetProgress(0, 1000, 1000);
            progress.SetState(0, QStringLiteral("Downloading video 1/2 - 100% - 2.3 MiB/s"));
            progress.SetState(0, QStringLiteral("Muxing [2/2]"));
            progress.Flush();
            progress.SetState(0, QStringLiteral("Muxing 2/2 - 0%"));
            progress.Flush();
            // The end, as a row reports it: finished, a full bar, then its last words.
            progress.SetFinished(0, true);
            progress.SetProgress(0, 1, 1);
            progress.SetState(0, QStringLiteral("Done"));
            progress.Flush();
        }
        const QStringList lines = Lines(out.Text());
        for (const QString &line : lines)
            QVERIFY2(!(line.contains(QStringLiteral("100.0%")) && line.contains(QStringLiteral(" 0%"))),
                     qPrintable(line));
        int done = 0;
        for (const QString &line : lines)
            done += line.startsWith(QStringLiteral("100.0% Clip  Done")) ? 1 : 0;
        QCOMPARE(done, 1);
        QVERIFY2(lines.contains(QStringLiteral("   -   Clip  Muxing 2/2 - 0%")), qPrintable(lines.join(QLatin1Char('\n'))));
    }

    // Titles and engine lines are outside text: an escape sequence in them is shown, not
    // obeyed, and a bidirectional control does not reorder the line.
    void outsideTextCannotDriveTheTerminal_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::newRow("terminal") << true;
        QTest::newRow("plain") << false;
    }
    void outsideTextCannotDriveTheTerminal()
    {
        QFETCH(bool, terminal);
        TCapture out;
        {
            TCliProgress progress(out.File(), terminal);
            progress.SetTitle(0, QStringLiteral("red\x1b[31m\x1b]0;owned\x07 \u202Eevil\u202C \u009B2J"));
            progress.SetState(0, QStringLiteral("[download] \x1b[2J10.0% of 5MiB"));
            progress.SetProgress(0, 100, 1000);
            progress.Flush();
        }
        const QString text = out.Text();
        QVERIFY(!text.contains(QStringLiteral("\x1b[31m")));
        QVERIFY(!text.contains(QStringLiteral("\x1b]0;")));
        QVERIFY(!text.contains(QStringLiteral("\x1b[2J")));
        QVERIFY(!text.contains(QChar(0x07)));
        QVERIFY(!text.contains(QChar(0x9B)));
        QVERIFY(!text.contains(QChar(0x202E)));
        QVERIFY2(text.contains(QStringLiteral("red\\x1b[31m\\x1b]0;owned\\x07 evil \\x9b2J")), qPrintable(text));
    }
};

MVD_TEST_MAIN(TestCliProgress)
#include "test_cli_progress.moc"
