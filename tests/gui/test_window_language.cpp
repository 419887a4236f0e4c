// The window in German (LANGUAGE=de): every text of the main window, its menus and its
// dialogs comes from the translation, and none is cut at the windows' first size.
#include "gui/dialogs/AboutForm.h"
#include "gui/dialogs/BatchAddForm.h"
#include "gui/dialogs/EncodingSelectionForm.h"
#include "gui/dialogs/EngineCheckForm.h"
#include "gui/dialogs/FormatSelectionForm.h"
#include "gui/dialogs/SubtitleSelectionForm.h"
#include "gui/log/FeedbackForm.h"
#include "gui/log/LogForm.h"
#include "gui/dialogs/MediaChoicesForm.h"
#include "gui/dialogs/PlaylistPicker.h"
#include "gui/history/HistoryForm.h"
#include "gui/settings/SettingsForm.h"
#include "gui/subscriptions/SubscriptionsForm.h"
#include "gui/rows/VideoListModel.h"
#include "gui/window/AppWindows.h"
#include "gui/window/ClipboardBar.h"
#include "gui/window/MainForm.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/app/Translations.h"
#include "core/catalogue/EncodingTemplate.h"
#include "core/rows/RowList.h"
#include "core/rows/VideoItem.h"
#include "core/video/SubtitleItem.h"
#include "core/video/VideoInfo.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QXmlStreamReader>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Words of English texts that German texts of this program never use.
const QSet<QString> &EnglishWords()
{
    // Built by the lambda on the first call and kept, so callers share one set by reference.
    // Entries must be lower case, because both users lower-case a text before looking it up.
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *w :
             {"the", "and", "of", "to", "with", "from", "for", "is", "are", "not", "this", "your", "you", "file", "files",
              "folder", "settings", "cancel", "close", "open", "save", "add", "remove", "delete", "error", "help", "about",
              "check", "all", "select", "choose", "list", "show", "keep", "stop", "quit", "exit", "edit", "clear", "search",
              "history", "subscriptions", "language", "subtitle", "subtitles", "title", "paste", "single", "user",
              "password", "account", "engine", "engines", "speed", "active", "idle", "waiting", "done", "failed",
              "skipped", "range", "whole", "also", "embed", "light", "dark", "stable", "nightly", "up", "down",
              "overwrite", "skip", "count", "option", "limit", "second", "preferred", "order", "preview", "image",
              "general", "reset", "profile", "optional", "sign", "enter", "here", "line", "per", "please", "below",
              "logs", "message", "date", "duration", "progress", "abort", "feedback", "email", "send",
              "thank", "new", "change", "homepage", "donate", "import", "export", "text", "only", "into", "chapters",
              "split", "exact", "cuts", "custom", "example", "fields", "none", "works", "missing", "install", "roll",
              "back", "again", "forget", "output", "parallel", "associate", "types", "program", "updates", "size",
              "conversion", "added", "subtitles"}) {
            set.insert(QLatin1String(w));
        }
        return set;
    }();
    return words;
}

// The English source texts whose German differs, from the translation file.
QSet<QString> TranslatedSources()
{
    QSet<QString> sources;
    QFile f(QStringLiteral(MVD_SOURCE_DIR "/translations/morvane_de.ts"));
    // A file that cannot be opened gives an empty set and no error here. The size check in
    // initTestCase turns that into a failure.
    if (!f.open(QIODevice::ReadOnly))
        return sources;
    QXmlStreamReader xml(&f);
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // In a Qt translation file the source comes before its translation within a message, so
        // the text is held here until the translation element is reached.
        if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            // Plural messages nest their forms in child elements. Without IncludeChildElements the
            // reader would raise an error at the first of them, and the loop would end there with
            // the rest of the file unread.
            const QString translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // Texts spelled alike in both languages are left out: seeing one on screen does not
            // show that the translation was missed. Untranslated messages are left out as well.
            if (!translation.isEmpty() && translation != source)
                sources.insert(source);
        }
    }
    return sources;
}

// Reduces a text to what the user reads: tags go, and so does an ampersand that marks a shortcut.
// "<b>&Datei</b>" becomes "Datei", while the ampersand in "A & B" stays because a blank follows
// it. Runs of white space shrink to one blank.
QString Clean(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.remove(QRegularExpression(QStringLiteral("&(?=[^&\\s])")));
    return text.simplified();
}

// Shown texts of a window: its title, labels, buttons, tabs, boxes, placeholders, tool tips,
// list headings and the entries of its menus, each with where it was found.
QList<QPair<QString, QString>> ShownTexts(QWidget *window)
{
    QList<QPair<QString, QString>> texts;
    // Texts that are empty after cleaning are dropped here, so the calls below need no test of
    // their own for missing tool tips, captions or menu separators.
    auto add = [&texts](const QString &where, const QString &text) {
        const QString clean = Clean(text);
        if (!clean.isEmpty())
            texts.append({where, clean});
    };
    add(QStringLiteral("title"), window->windowTitle());
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Visibility is judged relative to the window, so widgets on a tab page that is not
        // current are skipped. A caller has to bring up each page or bar it wants examined.
        if (!w->isVisibleTo(window))
            continue;
        const QString where = QLatin1String(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        add(where + QStringLiteral(" tooltip"), w->toolTip());
        if (auto *l = qobject_cast<QLabel *>(w))
            add(where, l->text());
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            add(where, b->text());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            add(where, g->title());
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            add(where + QStringLiteral(" placeholder"), e->placeholderText());
        if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                add(where + QStringLiteral(" tab"), t->tabText(i));
        // The entries are read from the box itself, so its list need not be opened.
        if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                add(where + QStringLiteral(" item"), c->itemText(i));
        // A view may have no model yet. Where a model names no headings, Qt's default is the
        // section number, which holds no letters and so passes the word check.
        if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model())
            for (int i = 0; i < v->model()->columnCount(); ++i)
                add(where + QStringLiteral(" heading"), v->model()->headerData(i, Qt::Horizontal).toString());
    }
    // A std::function, because the lambda calls itself for submenus and could not name itself if
    // it were declared with auto.
    std::function<void(const QList<QAction *> &)> actions = [&](const QList<QAction *> &list) {
        for (QAction *a : list) {
            add(QStringLiteral("menu"), a->text());
            if (a->menu())
                actions(a->menu()->actions());
        }
    };
    if (auto *main = qobject_cast<QMainWindow *>(window))
        actions(main->menuBar()->actions());
    // Finds menus outside the menu bar too, such as those of buttons. A menu reached by both ways
    // is listed twice, which merely repeats a finding.
    for (QMenu *m : window->findChildren<QMenu *>())
        actions(m->actions());
    return texts;
}

// Labels and buttons narrower than their text, wrapped texts lower than their lines.
QStringList CutTexts(QWidget *window)
{
    QStringList cut;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->width() <= 0)
            continue;
        const auto *label = qobject_cast<QLabel *>(w);
        const auto *button = qobject_cast<QAbstractButton *>(w);
        if (!label && !button)
            continue;
        const QString text = label ? label->text() : button->text();
        if (text.isEmpty())
            continue;
        // A wrapping label may be narrower than its text, so its width proves nothing. What counts
        // is whether its height holds the lines that the text needs at the present width.
        if (label && label->wordWrap()) {
            if (label->height() < label->heightForWidth(label->width()))
                cut << QStringLiteral("wrapped, %1 < %2 high: %3").arg(label->height()).arg(label->heightForWidth(label->width())).arg(text);
        } else if (auto *tool = qobject_cast<const QToolButton *>(w)) {
            // The tool bar's buttons are as wide as their caption and a small margin.
            const int needed = tool->fontMetrics().horizontalAdvance(Clean(text)) + 4;
            // An icon-only button draws no caption, so nothing of it can be cut. For the others, a
            // caption 60 pixels wide needs 64: a button of 63 is reported, one of 64 passes.
            if (tool->toolButtonStyle() != Qt::ToolButtonIconOnly && tool->width() < needed)
                cut << QStringLiteral("%1 < %2 wide: %3").arg(tool->width()).arg(needed).arg(text);
        } else if (w->width() < w->sizeHint().width()) {
            // Plain labels and other buttons are measured against their size hint, which for a
            // button also covers its frame. One pixel less is already reported.
            cut << QStringLiteral("%1 < %2 wide: %3").arg(w->width()).arg(w->sizeHint().width()).arg(text);
        }
    }
    return cut;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and all cases share the windows created
// in initTestCase. What a case changes in them is still there for the next one.
class TestWindowLanguage : public QObject
{
    Q_OBJECT

    std::unique_ptr<TAppWindows> W;
    // Filled once in initTestCase, before any window is examined.
    QSet<QString> FTranslated;
    // Names and marks that stay as they are in every language.
    const QRegularExpression FKept{QStringLiteral(
        R"(^(OK|yt-dlp|youtube-dl|FFmpeg|ffprobe|deno|Proxy:|Browser:|Cookies:|Format:|Filter:|\.\.\.|Morvane Video Downloader.*|English|Deutsch|Firefox|Chromium|Chrome|Brave|Edge|Opera|Vivaldi)$)")};

    // Returns the shown texts that look English, each with its place. A text counts when it equals
    // a translated source as a whole, or when one of its words is in EnglishWords.
    QStringList EnglishIn(QWidget *window)
    {
        QStringList english;
        for (const auto &[where, text] : ShownTexts(window)) {
            if (FKept.match(text).hasMatch())
                continue;
            bool isEnglish = FTranslated.contains(text);
            // Addresses, file names, settings keys and the engine's %(field)s names are no words.
            QString prose = text;
            // Without this, "%(title)s" or "list.txt" would be reported for "title" and "list".
            // The last alternative removes names with a capital inside, such as "YouTube".
            prose.remove(QRegularExpression(QStringLiteral(R"(\S+://\S+|%\(\w+\)\w+|\S+\.\w+|\b[A-Z]\w*[a-z][A-Z]\w*)")));
            // Umlauts are not in a-z and split a word: "für" gives "f" and "r". A new entry in
            // EnglishWords must therefore not equal such a fragment of a German word either.
            const QStringList words = prose.toLower().split(QRegularExpression(QStringLiteral("[^a-z']+")), Qt::SkipEmptyParts);
            for (const QString &word : words)
                isEnglish = isEnglish || EnglishWords().contains(word);
            if (isEnglish)
                english << where + QStringLiteral(": \"") + text + QLatin1Char('"');
        }
        return english;
    }

    // A failed QVERIFY leaves this method but not its caller. The test is then marked as failed,
    // yet the caller goes on to its next window. If English is found, the cut texts of that window
    // are not looked at.
    void Check(QWidget *window, const QString &name)
    {
        // Sizes mean something only once the window is laid out, so it is shown and waited for;
        // the event round after that handles layout requests still queued.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
        const QStringList english = EnglishIn(window);
        QVERIFY2(english.isEmpty(), qPrintable(name + QStringLiteral(" shows English: ") + english.join(QStringLiteral("; "))));
        const QStringList cut = CutTexts(window);
        QVERIFY2(cut.isEmpty(), qPrintable(name + QStringLiteral(" cuts: ") + cut.join(QStringLiteral("; "))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The language has to be set in the environment before the program starts. If this fails,
        // Qt Test runs none of the cases.
        QCOMPARE(qEnvironmentVariable("LANGUAGE"), QStringLiteral("de"));
        QVERIFY(TTranslations::Install(mvdtest::AppDir(), QString()).startsWith(QLatin1String("de")));
        // Qt's own texts too: the standard buttons.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
        FTranslated = TranslatedSources();
        // Guards against a missing or half-read file: with too few sources EnglishIn would find
        // less and the cases could pass for the wrong reason.
        QVERIFY(FTranslated.size() > 300);
        // Created after the translation is installed, because a text is translated at the moment
        // it is looked up, and widgets built earlier would keep the English one.
        W = std::make_unique<TAppWindows>(mvdtest::AppDir());
        QVERIFY(W->Main->IsInitialized());
        // Numbers and dates follow the language.
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    }

    void cleanupTestCase() { W.reset(); }

    void mainWindowAndMenus() { Check(W->Main.get(), QStringLiteral("main window")); }

    // The bars that show only on demand: the search bar and the offer of copied links.
    void mainWindowBars()
    {
        // Both bars must be open before Check, which passes over hidden widgets. The two links
        // offered are the "2" in the expected text.
        TMainForm &main = *W->Main;
        main.ShowSearch();
        main.ClipboardBar->Offer({QStringLiteral("https://example.org/v/1"), QStringLiteral("https://example.org/v/2")});
        Check(&main, QStringLiteral("main window with its bars"));
        QCOMPARE(main.ClipboardBar->Text->text(), QStringLiteral("2 kopierte Links hinzufügen?"));
        // Later cases use the same main window, so the offer is dismissed and the search text
        // emptied.
        main.ClipboardBar->DismissBtn->click();
        main.SearchEdit->clear();
    }

    void settingsPages()
    {
        TSettingsForm form(W->Main->Core());
        for (int page = 0; page < form.PageControl->count(); ++page) {
            // Check sees the current page alone, so every page is made current in turn.
            form.PageControl->setCurrentIndex(page);
            Check(&form, QStringLiteral("settings page %1").arg(page));
        }
    }

    // A new row's own words: its state and the built-in subtitle and conversion choices.
    void rowTexts()
    {
        // Declared before the model that is built on it, so it is destroyed after the model.
        TRowList rows;
        TVideoListModel model(rows);
        auto video = std::make_shared<TVideoInfo>();
        video->Title = QStringLiteral("Clip");
        video->Url = QStringLiteral("https://example.org/v/1");
        video->Duration = 65;
        video->Subtitles.append(NoSubtitlesItem());
        auto item = std::make_shared<TVideoItem>(video);
        item->Subtitles = video->Subtitles;
        item->EncodingTemplates = {DoNotConvertTemplate()};
        rows.Append(item);
        // Waits with the event loop running, so a row that the model inserts with a delay is
        // counted too.
        QTRY_COMPARE(model.rowCount(), 1);
        const QModelIndex row = model.index(0);
        for (int role : {int(TVideoListModel::SubtitleTextRole), int(TVideoListModel::EncodingTextRole),
                         int(TVideoListModel::StateTextRole), int(TVideoListModel::StateTipRole)}) {
            // The whole text is looked up here, not its single words: a state of one word can be
            // caught by either set, a longer text only if it equals a translated source. An empty
            // text fails as well, so all four roles must supply one.
            const QString text = model.data(row, role).toString();
            QVERIFY2(!text.isEmpty() && FTranslated.contains(text) == false && !EnglishWords().contains(text.toLower()),
                     qPrintable(text));
        }
        QCOMPARE(model.data(row, TVideoListModel::EncodingTextRole).toString(), QStringLiteral("Nicht umwandeln"));
    }

    // Goes through the dialogs held by the shared windows and those built here for the test. The
    // latter are locals and end with this case.
    void dialogs()
    {
        TAppCore &core = W->Main->Core();
        Check(W->BatchAdd.get(), QStringLiteral("batch add"));
        Check(W->About.get(), QStringLiteral("about"));
        Check(W->Log.get(), QStringLiteral("log"));
        Check(W->Feedback.get(), QStringLiteral("feedback"));
        Check(W->FormatSelection.get(), QStringLiteral("format selection"));
        Check(W->SubtitleSelection.get(), QStringLiteral("subtitle selection"));
        Check(W->EncodingSelection.get(), QStringLiteral("conversion selection"));
        THistoryForm history(core);
        Check(&history, QStringLiteral("history"));
        Check(W->Main->SubscriptionsForm(), QStringLiteral("subscriptions"));
        TPlaylistPicker picker;
        Check(&picker, QStringLiteral("playlist picker"));
        TMediaChoicesForm media;
        TVideoInfo video;
        // 754 seconds, which is 12 minutes and 34 seconds. The choices are filled from this video
        // before the form is checked.
        video.Duration = 754;
        media.ShowChoices(video, core.KnownLangCodes, {QStringLiteral("de")});
        Check(&media, QStringLiteral("range and audio"));
        TEngineCheckForm check(core);
        // An empty list of statuses, so the form is examined without any engine results.
        check.ShowStatuses({});
        Check(&check, QStringLiteral("check engines"));
    }
};

int main(int argc, char *argv[])
{
    // Comes before QApplication and the windows, so that nothing they do runs ahead of it. The
    // test object is declared after the application and so destroyed first, as widgets must not
    // outlive the application.
    mvdtest::IsolateUserFolders();
    QApplication app(argc, argv);
    TestWindowLanguage tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "test_window_language.moc"
