// "Check engines" over a real core: real FFmpeg, stand-ins for yt-dlp and the runtime, and
// the Install button fetching the runtime from a release server on 127.0.0.1.
#include "gui/dialogs/EngineCheckForm.h"
#include "LocalHttpServer.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/settings/SettingsManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

using mvdtest::LocalHttpServer;

namespace {

using mvdtest::WriteExecutable;

// Packs one file into a zip and returns the archive's bytes. The archive is written to a temporary
// folder and read back, and the folder goes away on return. The result is empty if the archive
// cannot be opened for reading.
QByteArray ZipOf(const QByteArray &name, const QByteArray &data)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // The last argument 0 of zip_source_buffer() leaves the buffer with the caller. libzip reads
    // it when the archive is closed, so data must stay alive until then.
    zip_file_add(za, name.constData(), zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0), 0);
    // Closing is what writes the archive to disk, so it has to come before the file is read.
    zip_close(za);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The pointer leads into the list passed in, so that list must outlive it; the test keeps its
// lists in locals for this reason. A name that is not there gives null.
const TEngineStatus *Find(const QList<TEngineStatus> &statuses, const QString &name)
{
    for (const TEngineStatus &s : statuses)
        if (s.Name == name)
            return &s;
    return nullptr;
}

} // namespace

class TestEngineCheckForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs the form through a whole repair: the first look finds the runtime missing, Install
    // fetches it from the local server, and the second look must find it at the core's own path.
    void installsTheMissingRuntime()
    {
        if (!QFile::exists(QStringLiteral("/usr/bin/ffprobe")))
            QSKIP("FFmpeg is not installed");
        const QByteArray path = qgetenv("PATH");
        // A runtime installed in some other folder, such as the user's home, would make the check
        // succeed from the start. The guard puts the old PATH back on each way out, including the
        // early returns of QSKIP and QVERIFY.
        qputenv("PATH", "/usr/bin:/bin");
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        if (!QStandardPaths::findExecutable(QStringLiteral("deno")).isEmpty())
            QSKIP("this machine has a JavaScript runtime of its own");

        // Created after PATH is narrowed, so its searches use the short one.
        TAppCore core(mvdtest::AppDir());
        QString error;
        QVERIFY2(core.Initialize(error), qPrintable(error));
        QTemporaryDir tools;
        core.YTDlpPath = tools.filePath(QStringLiteral("yt-dlp"));
        // The script prints its version whatever arguments it is given.
        QVERIFY(WriteExecutable(core.YTDlpPath, "#!/bin/sh\necho 2025.11.12\n"));
        const QString own = core.OwnJsRuntimePath();
        // A runtime left by an earlier run would no longer count as missing.
        QFile::remove(own);
        const auto removeOwn = qScopeGuard([&] {
            QFile::remove(own);
            QFile::remove(own + QStringLiteral(".bak"));
        });

        LocalHttpServer server;
        const QByteArray deno = "#!/bin/sh\necho 'deno 2.5.6 (stable, release, x86_64-unknown-linux-gnu)'\n";
        const QByteArray zip = ZipOf("deno", deno);
        const QString base = QStringLiteral("/denoland/deno/releases/download/v2.5.6/deno.zip");
        // The tag at the end of the link gives the version. With v2.5.6 in place of %VERSION_STR%,
        // the download address set below becomes exactly the route in base.
        server.SetRoute(QStringLiteral("/latest"), {200, {}, "{\"html_url\":\"https://h/denoland/deno/releases/tag/v2.5.6\"}"});
        server.SetRoute(base, {200, {}, zip});
        // The sum is taken from the very bytes served, in the sha256sum form of hex digits, two
        // spaces and the file name.
        server.SetRoute(base + QStringLiteral(".sha256sum"),
                        {200, {}, QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex() + "  deno.zip\n"});
        TServiceSettings &services = core.SettingsManager->Settings().Services;
        // Starts from default services, then points the runtime's three addresses at the local
        // server. The reference changes the core's settings in place, before the form is built.
        services = TServiceSettings();
        services.JsRuntimeLatestUrl = server.Url(QStringLiteral("/latest"));
        services.JsRuntimeDownloadUrl = server.Url(QStringLiteral("/denoland/deno/releases/download/%VERSION_STR%/deno.zip"));
        services.JsRuntimeChecksumUrl =
            server.Url(QStringLiteral("/denoland/deno/releases/download/%VERSION_STR%/deno.zip.sha256sum"));

        TEngineCheckForm form(core);
        QStringList errors;
        // Collects error texts in place of showing them, so the comparison with an empty list
        // below reports what went wrong.
        form.Prompts.Error = [&](QWidget *, const QString &, const QString &text) { errors << text; };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The first look runs by itself once the window is up.
        QTRY_COMPARE_WITH_TIMEOUT(form.Statuses().size(), 5, 60000);
        const QList<TEngineStatus> before = form.Statuses();
        QCOMPARE(Find(before, QStringLiteral("yt-dlp"))->State, TEngineStatus::esWorks);
        QCOMPARE(Find(before, QStringLiteral("yt-dlp"))->Version, QStringLiteral("2025.11.12"));
        QCOMPARE(Find(before, QStringLiteral("JavaScript runtime"))->State, TEngineStatus::esBroken);
        QCOMPARE(Find(before, QStringLiteral("FFmpeg"))->State, TEngineStatus::esWorks);
        QCOMPARE(Find(before, QStringLiteral("ffprobe"))->State, TEngineStatus::esWorks);
        // The broken runtime is enough to make the overall answer false, though yt-dlp and FFmpeg
        // work.
        QVERIFY(!TEngineCheck::AllNeededWork(before));
        auto *problem = form.findChild<QLabel *>(QStringLiteral("JavaScript runtime problem"));
        QVERIFY(problem && problem->text().contains(QStringLiteral("No JavaScript runtime")));

        auto *install = form.findChild<QAbstractButton *>(QStringLiteral("JavaScript runtime Install"));
        QVERIFY(install);
        // The fix runs, then every program is asked again; the form shows it when all answered.
        QSignalSpy checked(&form, &TEngineCheckForm::Checked);
        install->click();
        QVERIFY(checked.wait(60000));
        QCOMPARE(errors, QStringList());
        const QList<TEngineStatus> after = form.Statuses();
        const TEngineStatus *runtime = Find(after, QStringLiteral("JavaScript runtime"));
        QCOMPARE(runtime->State, TEngineStatus::esWorks);
        QCOMPARE(runtime->Path, own);
        QCOMPARE(runtime->Version, QStringLiteral("2.5.6"));
        QVERIFY(TEngineCheck::AllNeededWork(after));
        // The core itself must have taken over the new path, not just the list in the form.
        QCOMPARE(core.EngineFacts.JsRuntimePath, own);
        // Once the runtime is there, its row offers Update.
        QVERIFY(form.findChild<QAbstractButton *>(QStringLiteral("JavaScript runtime Update")));
    }
};

MVD_GUI_TEST_MAIN(TestEngineCheckForm)
#include "test_engine_check_form.moc"
