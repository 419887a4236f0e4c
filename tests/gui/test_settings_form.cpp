// The settings dialog over a real core: the sandboxed settings.ini and a working copy of
// the shipped catalogue.
#include "gui/settings/SettingsForm.h"
#include "gui/widgets/Skin.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/operations/SettingsActions.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/settings/SettingsManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {
// A file that cannot be opened reads as empty bytes, the same as a file that is there but empty.
// Tests that compare two reads therefore make sure something was saved first.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Ids of the catalogue's active formats in the order the file holds now.
QList<int> CatalogueOrder(const QString &dbPath)
{
    // A new reader is built on each call instead of asking FCore->FormatDataAccess, so a move
    // shows up here only once it has reached the database file.
    TFormatDataAccess reader(dbPath);
    reader.LoadData();
    QList<int> ids;
    for (const TInterfaceFormatPtr &f : reader.InterfaceFormats())
        ids.append(f->Index());
    return ids;
}

QStringList ListTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}
} // namespace

// Qt Test runs init() before and cleanup() after each test slot, so each test gets its own core. A
// test opens the form over that core, drives its public controls, then checks the outcome twice
// where it matters: in the running core, and in the files through readers that share no state with
// it.
class TestSettingsForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<TAppCore> FCore;
    // Built over a reference to *FCore, so it must be destroyed before the core. cleanup() does so
    // explicitly, and declaring it after FCore gives the same order on destruction.
    std::unique_ptr<TSettingsForm> FForm;
    // Filled by the replacement prompts from OpenForm(), so that no modal box waits for a user
    // during a test. FConfirmAnswer is what the replaced question returns.
    QStringList FConfirmTexts;
    bool FConfirmAnswer = false;
    QStringList FErrors;

    QString SettingsPath() const { return FCore->SettingsManager->SettingsFilePath(); }
    QString DbPath() const { return FCore->DbFilePath; }

    // Parses settings.ini with a second manager, so the result is what a later start would read
    // from the file. Values that the running manager keeps only in memory, such as the account
    // password, come back empty.
    TSettings StoredSettings() const
    {
        TSettingsManager reader(SettingsPath(), FCore->SettingsManager->DefaultSettings().OutputFolderPath);
        reader.Load();
        return reader.Settings();
    }

    // The program update check is offered only with an address to ask (set up in the file,
    // not in the dialog); nothing is requested while the form is open.
    void GiveMakerSite()
    {
        // Append keeps what the file already holds and creates the file when there is none.
        QFile f(SettingsPath());
        QVERIFY(f.open(QIODevice::Append));
        f.write("\r\n[Services]\r\nMakerSiteUrl=http://127.0.0.1:9\r\n");
    }

    TSettingsForm &OpenForm()
    {
        // A second call in the same test replaces the form: the old one is deleted as the new one
        // is assigned, and references returned earlier must not be used after that.
        FForm = std::make_unique<TSettingsForm>(*FCore);
        // The answer is read when the question is asked, not when the form opens, so a test may
        // set FConfirmAnswer at any point before the click.
        FForm->Prompts.Confirm = [this](QWidget *, const QString &text) {
            FConfirmTexts.append(text);
            return FConfirmAnswer;
        };
        FForm->Prompts.Error = [this](QWidget *, const QString &, const QString &text) { FErrors.append(text); };
        // show() returns at once, where exec() would block the test. The outcome is read from
        // result() and isVisible() later.
        FForm->show();
        return *FForm;
    }

private Q_SLOTS:
    void init()
    {
        FConfirmTexts.clear();
        FErrors.clear();
        FConfirmAnswer = false;
        FCore = std::make_unique<TAppCore>(mvdtest::AppDir());
        QString error;
        // Initialize() has to succeed before the catalogue and the language list are used below. A
        // failed check in init() makes Qt Test skip the test body.
        QVERIFY2(FCore->Initialize(error), qPrintable(error));
        QVERIFY(FCore->FormatDataAccess);
        // The tests select row 2 and move entries between neighbouring rows, and
        // saveWritesEveryField picks language index 2, so shorter lists would make those steps
        // meaningless.
        QVERIFY(FCore->FormatDataAccess->InterfaceFormats().size() >= 4);
        QVERIFY(FCore->KnownLangCodes.size() >= 3);
        // Every test starts from factory defaults and the shipped order.
        QFile::remove(SettingsPath());
        // Initialize() ran while the old file could still be there, so the settings are loaded
        // again now that it is gone.
        FCore->SettingsManager->Load();
        FCore->FormatDataAccess->ResetOrder();
        // The list is read again after the ranks are reset, so that InterfaceFormats() follows the
        // shipped order too.
        FCore->FormatDataAccess->LoadData();
        // The skin belongs to the whole process, not to the core, so a dark look left by a test
        // that stopped early would carry over into the next one.
        TSkin::Apply(0);
    }

    void cleanup()
    {
        FForm.reset();
        FCore.reset();
    }

    void opensWithDefaultsAndRanges()
    {
        GiveMakerSite();
        TSettingsForm &form = OpenForm();
        QCOMPARE(form.PageControl->currentIndex(), 0);
        QCOMPARE(form.PageControl->count(), 6);
        QCOMPARE(form.CpuEdit->minimum(), 1);
        // The upper bound follows the machine: with 8 ideal threads the box goes up to 32.
        QCOMPARE(form.CpuEdit->maximum(), 4 * QThread::idealThreadCount());
        QCOMPARE(form.SpeedLimitEdit->minimum(), 0);
        // The largest value of a 32-bit int, which is the type QSpinBox works with.
        QCOMPARE(form.SpeedLimitEdit->maximum(), 2147483647);
        // A new installation uses yt-dlp although youtube-dl carries "(Default)".
        QCOMPARE(form.DownloadEngineList->currentText(), QStringLiteral("yt-dlp"));
        QCOMPARE(form.PreferedLangList->currentText(), QStringLiteral("English"));
        QCOMPARE(form.PreferedLangList->count(), FCore->KnownLangCodes.size());
        QCOMPARE(form.PreferedFormatList->count(), FCore->FormatDataAccess->InterfaceFormats().size());
        QCOMPARE(form.PreferedFormatList->currentRow(), 0);
        QVERIFY(form.CheckUpdateBtn->isChecked());
        QVERIFY(!form.UserEdit->isEnabled());
        QCOMPARE(form.OutputFolderEdit->maxLength(), 255);
    }

    void saveWritesEveryField()
    {
        GiveMakerSite();
        TSettingsForm &form = OpenForm();
        // The top of the range of CpuEdit. setValue() clamps silently, so a larger number would be
        // saved as this one and the comparison below would fail.
        const int maxCount = 4 * QThread::idealThreadCount();
        // The folder does not exist and its name has a space: saving must store the text as typed,
        // without an error.
        form.OutputFolderEdit->setText(QStringLiteral("/no/such/folder yet"));
        form.CheckUpdateBtn->setChecked(false);
        form.CheckBackendBtn->setChecked(false);
        form.PreferedLangList->setCurrentIndex(2);
        form.CpuEdit->setValue(maxCount);
        form.OverwriteList->setCurrentIndex(2);
        form.ShowImageBtn->setChecked(false);
        form.SpeedLimitEdit->setValue(2147483647);
        form.UserPassBtn->setChecked(true);
        form.UserEdit->setText(QStringLiteral("someone"));
        form.PasswordEdit->setText(QStringLiteral("p=ss;word"));
        form.ProxyEdit->setText(QStringLiteral("http://u:p@127.0.0.1:3128"));
        // Index 0 is the youtube-dl entry, the opposite of the default, and is expected back as
        // UseYoutubeDl being true.
        form.DownloadEngineList->setCurrentIndex(0);
        form.SkinList->setCurrentIndex(1);
        form.UseOnlineCacheBtn->setChecked(false);
        QTest::mouseClick(form.SaveBtn, Qt::LeftButton);

        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(FErrors.isEmpty());
        const TSettings s = StoredSettings();
        QCOMPARE(s.OutputFolderPath, QStringLiteral("/no/such/folder yet"));
        QCOMPARE(s.CheckUpdateAtStart, false);
        QCOMPARE(s.CheckBackendAtStart, false);
        // The list shows names but the code is stored, so row 2 of the box must match entry 2 of
        // KnownLangCodes.
        QCOMPARE(s.PreferedSubLang, FCore->KnownLangCodes.at(2).Code);
        QCOMPARE(s.ProcessCount, maxCount);
        QCOMPARE(s.Overwrite, 2);
        QCOMPARE(s.ShowImage, false);
        QCOMPARE(s.SpeedLimit, 2147483647);
        QCOMPARE(s.UseUserName, true);
        QCOMPARE(s.UserName, QStringLiteral("someone"));
        // The passwords stay with the running program (no keyring in the tests), not in the file.
        QCOMPARE(FCore->SettingsManager->Settings().Password, QStringLiteral("p=ss;word"));
        QCOMPARE(FCore->SettingsManager->Settings().Proxy, QStringLiteral("http://u:p@127.0.0.1:3128"));
        QCOMPARE(s.Password, QString());
        // Only the password part is cut from the proxy address: "u:p@" becomes "u@", while the
        // running manager above still holds the full text.
        QCOMPARE(s.Proxy, QStringLiteral("http://u@127.0.0.1:3128"));
        // Searches the raw bytes, so the password would be found under any key and not just where
        // the reader looks for it.
        QVERIFY(!ReadAll(SettingsPath()).contains("p=ss;word"));
        QCOMPARE(s.UseYoutubeDl, true);
        QCOMPARE(s.SkinIndex, 1);
        QCOMPARE(s.UseOnlineCache, false);
        // This test leaves the format list alone, so the default code has to survive the save.
        QCOMPARE(s.PreferedFormatCode, QStringLiteral("140"));
        // The engine choice is stored under its second-generation key.
        QVERIFY(ReadAll(SettingsPath()).contains("UseYoutubeDl2=1"));
        // Selecting the skin from code does not switch the look.
        QVERIFY(!TSkin::IsDark());
    }

    void saveWithoutLanguageKeepsStoredCode()
    {
        // A code that KnownLangCodes does not have leaves the box without a selection (index -1).
        // Saving must then leave the stored code as it is instead of writing an empty one.
        FCore->SettingsManager->Settings().PreferedSubLang = QStringLiteral("xx-unknown");
        FCore->SettingsManager->Save();
        TSettingsForm &form = OpenForm();
        QCOMPARE(form.PreferedLangList->currentIndex(), -1);
        form.ProxyEdit->setText(QStringLiteral("changed"));
        form.SaveBtnClick();
        const TSettings s = StoredSettings();
        QCOMPARE(s.PreferedSubLang, QStringLiteral("xx-unknown"));
        // Shows that the save really wrote the file, so the unchanged language code above is not
        // just the result of nothing being saved.
        QCOMPARE(s.Proxy, QStringLiteral("changed"));
    }

    void closeKeepsFileButNotTheLook()
    {
        // init() removed the file, so one is written first to give the comparison after Cancel
        // real content.
        FCore->SettingsManager->Save();
        const QByteArray before = ReadAll(SettingsPath());
        TSettingsForm &form = OpenForm();
        form.ProxyEdit->setText(QStringLiteral("not saved"));
        form.CheckUpdateBtn->setChecked(false);
        // The user picks "Dark": the look changes at once.
        form.SkinList->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand.
        Q_EMIT form.SkinList->activated(1);
        QVERIFY(TSkin::IsDark());
        QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(ReadAll(SettingsPath()), before);
        QCOMPARE(StoredSettings().SkinIndex, 0);
        QVERIFY(TSkin::IsDark());
        // Cancel closes the form but FForm still owns it, so its list can still switch the look
        // back to light.
        Q_EMIT form.SkinList->activated(0);
        QVERIFY(!TSkin::IsDark());
    }

    void reset_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("No changes nothing") << false;
        QTest::newRow("Yes writes defaults and the shipped order") << true;
    }

    void reset()
    {
        QFETCH(bool, answer);
        // Four values are moved away from their defaults, so a reset that skipped them would be
        // noticed.
        TSettings changed = FCore->SettingsManager->Settings();
        changed.Proxy = QStringLiteral("socks5://127.0.0.1:1080");
        changed.ProcessCount = 1;
        changed.PreferedFormatCode = QStringLiteral("22");
        changed.CheckUpdateAtStart = false;
        FCore->SettingsManager->SetSettings(changed);
        FCore->SettingsManager->Save();
        // Service addresses are set up in the file, not in the dialog.
        {
            // Appended after Save() and inside its own block, so that the file is closed and
            // flushed before the form opens.
            QFile f(SettingsPath());
            QVERIFY(f.open(QIODevice::Append));
            f.write("\r\n[Services]\r\nMakerSiteUrl=http://127.0.0.1:9\r\n");
        }
        TSettingsForm &form = OpenForm();
        form.PreferedFormatList->setCurrentRow(2);
        form.MoveSelectedFormatUpBtnClick();
        // Taken after the move, because a move is written at once. Answering "No" must keep this
        // moved order, not the shipped one.
        const QList<int> movedOrder = CatalogueOrder(DbPath());
        const QByteArray fileBefore = ReadAll(SettingsPath());

        FConfirmAnswer = answer;
        QTest::mouseClick(form.ResetBtn, Qt::LeftButton);
        QCOMPARE(FConfirmTexts, QStringList{QStringLiteral("Reset all settings to defaults?")});
        QVERIFY(form.isVisible());
        if (!answer) {
            QCOMPARE(ReadAll(SettingsPath()), fileBefore);
            QCOMPARE(CatalogueOrder(DbPath()), movedOrder);
            QCOMPARE(form.ProxyEdit->text(), QStringLiteral("socks5://127.0.0.1:1080"));
            return;
        }
        TSettings expected = FCore->SettingsManager->DefaultSettings();
        expected.Services.MakerSiteUrl = QStringLiteral("http://127.0.0.1:9"); // not a user setting
        QCOMPARE(StoredSettings(), expected);
        QCOMPARE(FCore->SettingsManager->Settings(), expected);
        QCOMPARE(StoredSettings().PreferedFormatCode, QStringLiteral("140"));
        QVERIFY(StoredSettings().OutputFolderPath.endsWith(QStringLiteral("/MorvaneVideoDownloader")));
        const QList<int> order = CatalogueOrder(DbPath());
        // The shipped order has ascending ids. With ids 1, 2, 3 the move above gives 1, 3, 2,
        // which differs from its sorted copy until the reset restores it.
        QList<int> ascending = order;
        std::sort(ascending.begin(), ascending.end());
        QCOMPARE(order, ascending);
        // Shown at once: defaults in the controls, the reset order in the list.
        QCOMPARE(form.ProxyEdit->text(), QString());
        QVERIFY(form.CheckUpdateBtn->isChecked());
        QCOMPARE(form.CpuEdit->value(), QThread::idealThreadCount());
        QStringList shippedTexts;
        // Compares with the list in the running core, which must have followed the reset as well
        // as the file.
        for (const TInterfaceFormatPtr &f : FCore->FormatDataAccess->InterfaceFormats())
            shippedTexts.append(f->Text());
        QCOMPARE(ListTexts(form.PreferedFormatList), shippedTexts);
    }

    void moveAtTheEdgesChangesNothing()
    {
        TSettingsForm &form = OpenForm();
        const QList<int> before = CatalogueOrder(DbPath());
        const QStringList texts = ListTexts(form.PreferedFormatList);
        form.PreferedFormatList->setCurrentRow(0);
        QTest::mouseClick(form.MoveSelectedFormatUpBtn, Qt::LeftButton);
        QCOMPARE(form.PreferedFormatList->currentRow(), 0);
        const int last = form.PreferedFormatList->count() - 1;
        form.PreferedFormatList->setCurrentRow(last);
        QTest::mouseClick(form.MoveSelectedFormatDownBtn, Qt::LeftButton);
        QCOMPARE(form.PreferedFormatList->currentRow(), last);
        // Nothing selected: both buttons do nothing.
        form.PreferedFormatList->setCurrentRow(-1);
        form.MoveSelectedFormatUpBtnClick();
        form.MoveSelectedFormatDownBtnClick();
        QCOMPARE(CatalogueOrder(DbPath()), before);
        QCOMPARE(ListTexts(form.PreferedFormatList), texts);
    }

    void moveExchangesRanksInTheCatalogue()
    {
        TSettingsForm &form = OpenForm();
        const QList<int> before = CatalogueOrder(DbPath());
        const QStringList texts = ListTexts(form.PreferedFormatList);

        form.PreferedFormatList->setCurrentRow(2);
        QTest::mouseClick(form.MoveSelectedFormatUpBtn, Qt::LeftButton);
        // The selection follows the moved entry, so the next click on the other button moves the
        // same entry back.
        QCOMPARE(form.PreferedFormatList->currentRow(), 1);
        QCOMPARE(form.PreferedFormatList->currentItem()->text(), texts.at(2));
        QList<int> expected = before;
        // Only the two neighbours trade places: A, B, C, D becomes A, C, B, D.
        expected.swapItemsAt(1, 2);
        QCOMPARE(CatalogueOrder(DbPath()), expected);

        QTest::mouseClick(form.MoveSelectedFormatDownBtn, Qt::LeftButton);
        QCOMPARE(form.PreferedFormatList->currentRow(), 2);
        QCOMPARE(CatalogueOrder(DbPath()), before);

        form.PreferedFormatList->setCurrentRow(0);
        QTest::mouseClick(form.MoveSelectedFormatDownBtn, Qt::LeftButton);
        expected = before;
        expected.swapItemsAt(0, 1);
        // Written at once: closing without saving keeps the order.
        QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
        QCOMPARE(CatalogueOrder(DbPath()), expected);
        // The core's own list must show the new order too, not just the file.
        QCOMPARE(FCore->FormatDataAccess->InterfaceFormats().first()->Index(), expected.first());
    }

    void accountBoxGreysEditsButTextsAreSaved()
    {
        TSettingsForm &form = OpenForm();
        form.PageControl->setCurrentIndex(3);
        // A check box reacts only to clicks on its box or text, and mouseClick() aims at the
        // centre by default, which may lie beyond both in a wide control. This point is near the
        // left edge, at half height.
        const QPoint box(8, form.UserPassBtn->height() / 2);
        QTest::mouseClick(form.UserPassBtn, Qt::LeftButton, {}, box);
        QVERIFY(form.UserPassBtn->isChecked());
        QVERIFY(form.UserEdit->isEnabled());
        QVERIFY(form.PasswordEdit->isEnabled());
        form.UserEdit->setText(QStringLiteral("kept"));
        form.PasswordEdit->setText(QStringLiteral("secret"));
        QTest::mouseClick(form.UserPassBtn, Qt::LeftButton, {}, box);
        QVERIFY(!form.UserEdit->isEnabled());
        QVERIFY(!form.PasswordEdit->isEnabled());
        QCOMPARE(form.PasswordEdit->echoMode(), QLineEdit::Password);
        // Both edits are disabled at this point; their texts must be saved all the same.
        form.SaveBtnClick();
        const TSettings s = StoredSettings();
        QCOMPARE(s.UseUserName, false);
        QCOMPARE(s.UserName, QStringLiteral("kept"));
        QCOMPARE(FCore->SettingsManager->Settings().Password, QStringLiteral("secret"));
    }

    // Where the password lives is said under the account's fields.
    void accountLabelSaysWhereThePasswordLives()
    {
        TSettingsForm &form = OpenForm();
        form.PageControl->setCurrentIndex(3);
        // The precondition for the text below: without a keyring the label has to say that the
        // password is kept in memory.
        QVERIFY(!FCore->SettingsManager->KeyringAvailable());
        QVERIFY2(form.Label10->text().contains(QStringLiteral("memory only")), qPrintable(form.Label10->text()));
        QVERIFY(!form.Label10->text().contains(QStringLiteral("plain text")));
    }

    // Cookies, channel, "keep this version" and extra arguments go to the file and come back.
    void engineChoicesRoundTrip()
    {
        TSettingsForm &form = OpenForm();
        form.PageControl->setCurrentIndex(3);
        QCOMPARE(form.CookiesSourceList->currentIndex(), 0);
        QVERIFY(!form.CookiesBrowserList->isEnabled());
        QVERIFY(!form.CookiesFileEdit->isEnabled());
        form.CookiesSourceList->setCurrentIndex(1);
        QVERIFY(form.CookiesBrowserList->isEnabled());
        QVERIFY(form.CookiesProfileEdit->isEnabled());
        QVERIFY(!form.CookiesFileEdit->isEnabled());
        // findText() gives -1 when the name is not in the list, and the stored browser would then
        // not match below.
        form.CookiesBrowserList->setCurrentIndex(form.CookiesBrowserList->findText(QStringLiteral("Vivaldi")));
        // The spaces around the name are there to be trimmed: "Default" is expected back.
        form.CookiesProfileEdit->setText(QStringLiteral(" Default "));
        form.CookiesFileEdit->setText(QStringLiteral("/home/jane/cookies.txt"));
        form.EngineChannelList->setCurrentIndex(1);
        form.KeepEngineVersionBtn->setChecked(true);
        form.ExtraEngineArgsEdit->setText(QStringLiteral("--extractor-args \"youtube:player_client=web\""));
        form.SaveBtnClick();
        TSettings s = StoredSettings();
        QCOMPARE(s.CookiesSource, int(csBrowser));
        // The box shows "Vivaldi", while the file holds the lower-case name.
        QCOMPARE(s.CookiesBrowser, QStringLiteral("vivaldi"));
        QCOMPARE(s.CookiesBrowserProfile, QStringLiteral("Default"));
        QCOMPARE(s.CookiesFile, QStringLiteral("/home/jane/cookies.txt"));
        QCOMPARE(s.EngineChannel, 1);
        QVERIFY(s.KeepEngineVersion);
        QCOMPARE(s.ExtraEngineArgs, QStringLiteral("--extractor-args \"youtube:player_client=web\""));

        // This deletes the first form, so only "again" may be used from here on.
        TSettingsForm &again = OpenForm();
        QCOMPARE(again.CookiesSourceList->currentIndex(), 1);
        QCOMPARE(again.CookiesBrowserList->currentText(), QStringLiteral("Vivaldi"));
        QCOMPARE(again.EngineChannelList->currentText(), QStringLiteral("Nightly"));
        QVERIFY(again.KeepEngineVersionBtn->isChecked());
        again.CookiesSourceList->setCurrentIndex(2);
        QVERIFY(again.CookiesFileEdit->isEnabled());
        QVERIFY(!again.CookiesBrowserList->isEnabled());
        again.SaveBtnClick();
        s = StoredSettings();
        QCOMPARE(s.CookiesSource, int(csFile));
        QCOMPARE(s.CookiesBrowser, QStringLiteral("vivaldi")); // kept for when the user switches back
    }

    void unwritableFileIsReportedAndDialogStays()
    {
        TSettingsForm &form = OpenForm();
        // A folder in place of the file cannot be replaced by the new file.
        QFile::remove(SettingsPath());
        // The inner folder keeps the blocking folder from being empty, so it cannot be replaced by
        // renaming a file over it.
        QVERIFY(QDir().mkpath(SettingsPath() + QStringLiteral("/blocker")));
        form.SaveBtnClick();
        QCOMPARE(FErrors.size(), 1);
        QVERIFY(form.isVisible());
        // QFile::remove() in init() cannot delete a folder, so it has to be cleared here or it
        // would block settings.ini in later tests.
        QDir(SettingsPath()).removeRecursively();
    }
};

MVD_GUI_TEST_MAIN(TestSettingsForm)
#include "test_settings_form.moc"
