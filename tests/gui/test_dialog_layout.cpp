// Layout of the settings, new-version, feedback and engine check dialogs in the light and the dark look:
// every control is inside its dialog, no two controls overlap and no text is cut.
// With MVD_SCREENSHOT_DIR set, each page is also saved there as a PNG.
#include "gui/dialogs/EngineCheckForm.h"
#include "gui/dialogs/MediaChoicesForm.h"
#include "gui/log/FeedbackForm.h"
#include "gui/settings/MediaSettingsBox.h"
#include "gui/settings/SettingsForm.h"
#include "gui/widgets/Skin.h"
#include "TestEnv.h"
#include "gui/dialogs/UpdateForm.h"
#include "core/app/AppCore.h"
#include "core/settings/SettingsManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

namespace {
// Decides what the layout checks look at. qobject_cast also accepts subclasses, so check boxes and
// push buttons count through QAbstractButton. Containers such as frames, group boxes and tab pages
// give false: they enclose their children, and would be reported as overlapping them if they
// counted.
bool IsControl(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w)
           || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QListWidget *>(w)
           || qobject_cast<const QTextBrowser *>(w) || qobject_cast<const QPlainTextEdit *>(w);
}

// The visible controls of a window, without the parts of composite controls (the edit
// inside a spin box, the tab bar's scroll buttons).
QList<QWidget *> Controls(QWidget *window)
{
    // findChildren() searches the whole tree, so controls nested in pages and group boxes are
    // found too.
    QList<QWidget *> result;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // isVisibleTo() leaves out what sits on a hidden tab page. Pages of a tab control share
        // the same area, so without this test the controls of different pages would be reported as
        // overlapping.
        if (!w->isVisibleTo(window) || !IsControl(w))
            continue;
        // The walk climbs all ancestors up to the window, because a part can lie several levels
        // deep. The edit of a spin box has the spin box as an ancestor and is dropped, while the
        // spin box itself stays. QTabBar is asked for separately since IsControl() does not list
        // it.
        bool part = false;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (IsControl(p) || qobject_cast<QTabBar *>(p))
                part = true;
        if (!part)
            result.append(w);
    }
    return result;
}

// Names a control in a failure message. Labels and buttons give their text; for other controls the
// quotes stay empty and the class and object name have to identify it.
QString Describe(const QWidget *w)
{
    QString text;
    if (auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    // The three-argument arg() fills all markers in one pass, so a control whose own text contains
    // "%1" does not disturb the result.
    return QStringLiteral("%1 %2 \"%3\"").arg(QLatin1String(w->metaObject()->className()), w->objectName(), text);
}

// Measures the window as it stands and returns one line for each problem, an empty list when there
// is none. It goes on after the first finding, so one run shows everything wrong on a page. The
// geometry must be settled before the call: the tests wait for the window to be exposed, and
// process events after changing its content.
QStringList LayoutProblems(QWidget *window)
{
    QStringList problems;
    const QRect bounds = window->rect();
    const QList<QWidget *> controls = Controls(window);
    QList<QRect> rects;
    // A widget's own position is relative to its parent. Mapping each one to the window gives a
    // common coordinate system, without which controls from different group boxes could not be
    // compared.
    for (QWidget *w : controls)
        rects.append(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
    for (int i = 0; i < controls.size(); ++i) {
        QWidget *w = controls.at(i);
        // contains() wants the whole rectangle inside, so a control that sticks out by one pixel
        // is reported.
        if (!bounds.contains(rects.at(i)))
            problems.append(QStringLiteral("outside: ") + Describe(w));
        const auto *label = qobject_cast<const QLabel *>(w);
        // The height a wrapping label needs depends on the width it got, so its size hint is no
        // measure of cut text. Such labels are still checked for position and overlap;
        // engineCheck() tests their height on its own.
        const bool wraps = label && label->wordWrap();
        // The size hint is compared for labels and buttons alone, as these show their whole text
        // at once. Edits and lists can scroll, so being narrower than their content is normal for
        // them.
        if (!wraps && (qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w))) {
            const QSize hint = w->sizeHint();
            // A control with a limited height is measured against that limit: with a hint of 24
            // and a maximum of 20, a height of 20 passes. The width has no such allowance, since a
            // missing pixel there can cut the text.
            if (w->width() < hint.width() || w->height() < qMin(hint.height(), w->maximumHeight()))
                problems.append(QStringLiteral("cut (%1x%2 < %3x%4): ")
                                    .arg(w->width()).arg(w->height()).arg(hint.width()).arg(hint.height())
                                + Describe(w));
        }
        // Starting at i + 1 reports each pair once and never compares a control with itself.
        // Neighbours that merely touch are fine: a control at x 0 with width 10 covers pixels 0 to
        // 9, and the next may begin at 10.
        for (int j = i + 1; j < controls.size(); ++j)
            if (rects.at(i).intersects(rects.at(j)))
                problems.append(QStringLiteral("overlap: ") + Describe(w) + QStringLiteral(" / ") + Describe(controls.at(j)));
    }
    return problems;
}

// Does nothing unless the environment variable is set, so a normal run writes no files. The tests
// call it after their layout check; a page that fails the check therefore leaves no picture.
void MaybeSave(QWidget *window, const QString &name)
{
    const QString dir = QString::fromLocal8Bit(qgetenv("MVD_SCREENSHOT_DIR"));
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
} // namespace

// The tests share one initialized core and build their forms anew for each data row. The forms
// hold on to that core, so it has to outlive them, which is why it is created in initTestCase()
// and dropped in cleanupTestCase().
class TestDialogLayout : public QObject
{
    Q_OBJECT

    std::unique_ptr<TAppCore> FCore;

private Q_SLOTS:
    void initTestCase()
    {
        FCore = std::make_unique<TAppCore>(mvdtest::AppDir());
        QString error;
        QVERIFY2(FCore->Initialize(error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        // The tests leave the look of their last data row applied, so it is set back to light
        // before the core goes.
        TSkin::Apply(0);
        FCore.reset();
    }

    // The number is handed to TSkin::Apply() and also picks the "light" or "dark" suffix of the
    // screenshots. The other tests call this function for their own rows, so a look added here is
    // run by all of them.
    void settingsPages_data()
    {
        QTest::addColumn<int>("skin");
        QTest::newRow("light") << 0;
        QTest::newRow("dark") << 1;
    }

    void settingsPages()
    {
        QFETCH(int, skin);
        // The look is applied before the form is built, so the form is created, laid out and
        // measured in it.
        TSkin::Apply(skin);
        TSettingsForm form(*FCore);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Pins the size of the dialog. Without this, a form that simply grew to fit its controls
        // would pass the layout check unnoticed.
        QCOMPARE(form.size(), QSize(615, 417));
        form.OutputFolderEdit->setText(QStringLiteral("/home/jane/Documents/MorvaneVideoDownloader"));
        // setText() leaves the cursor at the end, which would scroll a long path to its tail.
        // Position 0 shows its beginning.
        form.OutputFolderEdit->setCursorPosition(0);
        form.CookiesSourceList->setCurrentIndex(1);
        form.CookiesProfileEdit->setText(QStringLiteral("default-release"));
        form.MediaSettings->NameTemplateEdit->setText(QStringLiteral("%(uploader)s - %(title)s"));
        // The names follow the order of the tabs and are looked up by page index, so a page added
        // to or moved in the form needs the same change here.
        const QStringList names{QStringLiteral("general"), QStringLiteral("formats"), QStringLiteral("downloads"),
                                QStringLiteral("account"), QStringLiteral("files"), QStringLiteral("program")};
        for (int page = 0; page < form.PageControl->count(); ++page) {
            form.PageControl->setCurrentIndex(page);
            // Lets the newly shown page get its pending layout and paint events before it is
            // measured.
            QApplication::processEvents();
            const QStringList problems = LayoutProblems(&form);
            QVERIFY2(problems.isEmpty(), qPrintable(names.at(page) + QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
            MaybeSave(&form, QStringLiteral("settings-%1-%2").arg(names.at(page), skin ? QStringLiteral("dark") : QStringLiteral("light")));
        }
    }

    // "Range and Audio" of a video with a dubbed track: the range's note, both audio
    // languages with the original marked; a range past the end cannot be confirmed.
    void mediaChoices_data() { settingsPages_data(); }
    void mediaChoices()
    {
        QFETCH(int, skin);
        TSkin::Apply(skin);
        TVideoInfo video;
        // 754 seconds are 12:34, the end that the range typed further down runs past.
        video.Duration = 754;
        video.AudioTracks = {TAudioTrack{QStringLiteral("a-en"), QStringLiteral("en"), QStringLiteral("original"),
                                         QStringLiteral("m4a"), 128, true},
                             TAudioTrack{QStringLiteral("a-de"), QStringLiteral("de"), QStringLiteral("German dubbed"),
                                         QStringLiteral("m4a"), 128, false}};
        // In seconds: 60 to 150 is what the edit must show as 1:00-2:30.
        video.Media.Range = TTimeRange{60, 150};
        video.Subtitles = {NoSubtitlesItem(), TSubtitleItem{QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("vtt")},
                           TSubtitleItem{QStringLiteral("de"), QStringLiteral("German"), QStringLiteral("vtt")},
                           TSubtitleItem{QStringLiteral("fr"), QStringLiteral("French (automatic)"), QStringLiteral("vtt")}};
        video.Subtitles.last().Automatic = true;
        video.SelectedSubtitleIndex = 1;
        // The row's own subtitle is index 1, English; French was picked as a further one. That
        // leaves German and French for the list of further languages, with French checked.
        video.Media.MoreSubtitles = {QStringLiteral("fr")};
        TMediaChoicesForm form;
        form.ShowChoices(video, FCore->KnownLangCodes, {QStringLiteral("en")});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.RangeEdit->text(), QStringLiteral("1:00-2:30"));
        QVERIFY(form.AudioList->isVisible());
        // Two tracks give three entries: index 0 stands for neither of them, index 1 is the
        // original, index 2 the German dub, which Choices() must return as "de".
        QCOMPARE(form.AudioList->count(), 3);
        QVERIFY2(form.AudioList->itemText(1).contains(QStringLiteral("(original)")), qPrintable(form.AudioList->itemText(1)));
        form.AudioList->setCurrentIndex(2);
        // The other languages than the row's, the one chosen before still checked.
        QVERIFY(form.MoreSubtitlesList->isVisible());
        // Of the four subtitle items, the "no subtitles" entry and the row's English are left out.
        QCOMPARE(form.MoreSubtitlesList->count(), 2);
        QCOMPARE(form.MoreSubtitlesList->item(0)->text(), QStringLiteral("German"));
        QCOMPARE(form.MoreSubtitlesList->item(1)->checkState(), Qt::Checked);
        form.MoreSubtitlesList->item(0)->setCheckState(Qt::Checked);
        QApplication::processEvents();
        const QStringList problems = LayoutProblems(&form);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        MaybeSave(&form, QStringLiteral("media-choices-") + (skin ? QStringLiteral("dark") : QStringLiteral("light")));
        form.OkBtn->click();
        // The result follows the order of the list, not the order of choosing: German was checked
        // last and still comes first.
        QCOMPARE(form.Choices().MoreSubtitles, (QStringList{QStringLiteral("de"), QStringLiteral("fr")}));
        QCOMPARE(form.Choices().AudioLanguage, QStringLiteral("de"));
        // The form has to be on the screen for the visibility checks below to mean anything, since
        // isVisible() is false for each child of a hidden window.
        form.show();
        // 13:00 is 780 seconds, past the 754 of the video. OK must be disabled and the note must
        // quote the range typed.
        form.RangeEdit->setText(QStringLiteral("12:00-13:00"));
        QVERIFY(!form.OkBtn->isEnabled());
        QVERIFY2(form.RangeNote->text().contains(QStringLiteral("12:00-13:00")), qPrintable(form.RangeNote->text()));
        // One language: no audio control.
        video.AudioTracks.removeLast();
        // Index 0 is the "no subtitles" entry.
        video.SelectedSubtitleIndex = 0;
        form.ShowChoices(video, FCore->KnownLangCodes, {QStringLiteral("en")});
        QVERIFY(!form.AudioList->isVisible());
        // No subtitle chosen: no further ones either.
        QVERIFY(!form.MoreSubtitlesList->isVisible());
    }

    // An engine check with one thing to fix, as a user without the runtime sees it.
    void engineCheck_data() { settingsPages_data(); }
    void engineCheck()
    {
        QFETCH(int, skin);
        TSkin::Apply(skin);
        TEngineStatus engine;
        engine.Name = QStringLiteral("yt-dlp");
        engine.Path = QStringLiteral("/home/jane/.local/share/MorvaneVideoDownloader/yt-dlp");
        engine.Version = QStringLiteral("2025.11.12");
        engine.Detail = QStringLiteral("stable channel");
        engine.State = TEngineStatus::esWorks;
        engine.Fixes = {TEngineStatus::fxUpdate, TEngineStatus::fxRollBack};
        TEngineStatus runtime;
        runtime.Name = QStringLiteral("JavaScript runtime");
        runtime.Engine = TManagedEngine::JsRuntime;
        // A text of this length has to wrap, which makes the row taller and tests whether the rows
        // below make room.
        runtime.Problem = QStringLiteral("No JavaScript runtime (deno) was found. yt-dlp needs it to solve YouTube's "
                                         "challenges; without it formats go missing. Install it: the program downloads "
                                         "the official deno build into its own folder.");
        runtime.Fixes = {TEngineStatus::fxInstall};
        TEngineStatus ffmpeg;
        ffmpeg.Name = QStringLiteral("FFmpeg");
        ffmpeg.Path = QStringLiteral("/usr/bin/ffmpeg");
        ffmpeg.Version = QStringLiteral("5.1.6-0+deb12u1");
        ffmpeg.State = TEngineStatus::esWorks;
        // Copies the version and the state too; just the name and the path differ.
        TEngineStatus ffprobe = ffmpeg;
        ffprobe.Name = QStringLiteral("ffprobe");
        ffprobe.Path = QStringLiteral("/usr/bin/ffprobe");

        // As the window works: on the screen first ("Checking..."), the result after.
        TEngineCheckForm form(*FCore);
        form.ShowStatuses({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.ShowStatuses({engine, runtime, ffmpeg, ffprobe});
        QApplication::processEvents();
        // LayoutProblems() does not judge the height of wrapping labels, so the loop adds its
        // findings to the same list.
        QStringList problems = LayoutProblems(&form);
        // A wrapped text gets every line it needs.
        for (const QLabel *label : form.findChildren<QLabel *>())
            if (label->isVisible() && label->wordWrap() && label->height() < label->heightForWidth(label->width()))
                problems << QStringLiteral("wrapped text cut: ") + label->text();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        // The form names a button after the engine's Name and the label of the fix, joined by a
        // space. A change of either text breaks these lookups.
        QVERIFY(form.findChild<QAbstractButton *>(QStringLiteral("JavaScript runtime Install")));
        QVERIFY(form.findChild<QAbstractButton *>(QStringLiteral("yt-dlp Roll back")));
        MaybeSave(&form, QStringLiteral("check-engines-") + (skin ? QStringLiteral("dark") : QStringLiteral("light")));
    }

    void updateAndFeedback_data() { settingsPages_data(); }

    void updateAndFeedback()
    {
        QFETCH(int, skin);
        TSkin::Apply(skin);
        const QString look = skin ? QStringLiteral("dark") : QStringLiteral("light");
        TUpdateForm update(*FCore);
        TUpdateData data;
        data.VersionStr = QStringLiteral("1.2.0");
        data.ChangeLog = QStringLiteral(
            "<h3>Version 1.2.0</h3><ul><li><b>New:</b> parallel downloads start faster.</li>"
            "<li><b>Fixed:</b> subtitles of long videos are converted completely.</li>"
            "<li>Project files remember the conversion template of each row.</li></ul>"
            "<h3>Version 1.1.4</h3><ul><li>Smaller fixes.</li></ul>");
        // There is no show() here: ShowNewVersion() itself must bring the window up, or the wait
        // below fails.
        update.ShowNewVersion(data);
        QVERIFY(QTest::qWaitForWindowExposed(&update));
        QStringList problems = LayoutProblems(&update);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        MaybeSave(&update, QStringLiteral("update-") + look);

        TFeedbackForm feedback(*FCore);
        feedback.show();
        QVERIFY(QTest::qWaitForWindowExposed(&feedback));
        feedback.EmailEdit->setText(QStringLiteral("jane.doe@mail.example.com"));
        feedback.MessageEdit->setPlainText(QStringLiteral("The download of a playlist stopped after the third video."));
        // The feedback form must keep its size with both fields filled in.
        QCOMPARE(feedback.size(), QSize(645, 309));
        // The update dialog is still open at this point, but LayoutProblems() looks at the
        // children of the given window alone, so the two do not mix.
        problems = LayoutProblems(&feedback);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        MaybeSave(&feedback, QStringLiteral("feedback-") + look);
    }
};

MVD_GUI_TEST_MAIN(TestDialogLayout)
#include "test_dialog_layout.moc"
