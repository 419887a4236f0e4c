// Where no keyring answers, the window asks for the account password once it is shown and
// keeps the answer for this run only: the next reading of the settings has it, the file never.
#include "gui/settings/PasswordPrompt.h"
#include "TestEnv.h"
#include "core/settings/SettingsManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest>

#include <memory>

// Calls TPasswordPrompt::AskIfNeeded() with a settings manager on a newly written file and checks
// whether a dialog appears under the window. The data rows vary account use and user name; only an
// account with a name leads to the question. In that case the test answers it, then reloads the
// same manager, which must still know the password, and opens a second one on the same file, which
// must not.
class TestPasswordPrompt : public QObject
{
    Q_OBJECT

    static QString Path()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/prompt-settings.ini");
    }

    // Removes the file left by the previous data row, then saves the account, so that later
    // readings of the file find it.
    std::shared_ptr<TSettingsManager> Manager(bool account, const QString &user)
    {
        QDir().mkpath(QFileInfo(Path()).path());
        QFile::remove(Path());
        auto m = std::make_shared<TSettingsManager>(Path(), QStringLiteral("/out"));
        m->Load();
        m->Settings().UseUserName = account;
        m->Settings().UserName = user;
        m->Save();
        return m;
    }

private Q_SLOTS:
    void asksOnlyWhenNeeded_data()
    {
        QTest::addColumn<bool>("account");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("asked");
        QTest::newRow("account without password") << true << "alice" << true;
        QTest::newRow("no account in use") << false << "alice" << false;
        QTest::newRow("no user name") << true << "" << false;
    }
    void asksOnlyWhenNeeded()
    {
        QFETCH(bool, account);
        QFETCH(QString, user);
        QFETCH(bool, asked);
        const auto manager = Manager(account, user);
        // Precondition of the whole test: the question is expected only where no keyring can
        // supply the password.
        QVERIFY(!manager->KeyringAvailable());
        QWidget window;
        window.show();
        TPasswordPrompt::AskIfNeeded(&window, manager);
        // AskIfNeeded() returns with the dialog still open, so the dialog is looked up by name
        // among the window's children.
        auto *dialog = window.findChild<QInputDialog *>(QStringLiteral("PasswordPrompt"));
        QCOMPARE(dialog != nullptr, asked);
        if (!dialog)
            return;
        // It does not block the window, and says where the password stays.
        QVERIFY(!dialog->isModal() || dialog->windowModality() != Qt::ApplicationModal);
        QVERIFY2(dialog->labelText().contains(QStringLiteral("memory only")), qPrintable(dialog->labelText()));
        QCOMPARE(dialog->textEchoMode(), QLineEdit::Password);
        dialog->setTextValue(QStringLiteral("Pq7 Wz2"));
        dialog->accept();
        // Reads the file again, which holds no password, so the answer has to survive the reload
        // from memory.
        manager->Load();
        QCOMPARE(manager->Settings().Password, QStringLiteral("Pq7 Wz2"));
        QFile f(Path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("Pq7"));
        // A later start asks again.
        TSettingsManager next(Path(), QStringLiteral("/out"));
        next.Load();
        QCOMPARE(next.Settings().Password, QString());
    }
};

MVD_GUI_TEST_MAIN(TestPasswordPrompt)
#include "test_password_prompt.moc"
