#pragma once
// Shared test scaffolding: every test program runs with HOME and the XDG folders
// pointed into a private temporary folder, so no test touches the real user's files.
#include <QFile>
#include <QString>
#include <QTest>

namespace mvdtest {

// Called by MVD_TEST_MAIN before the application object exists.
void IsolateUserFolders();

// The sandbox folder that stands in for HOME.
QString SandboxHome();

// Folder of the real-world material shared by the team; empty when it is not present.
QString SharedFixturesDir();

// Folder of the program laid out by the build (executable, Data/, Tools/, langs.txt).
QString AppDir();

// Folder of this repository's own small test fixtures.
QString TestFixturesDir();

// Writes content to path as a program its owner may run (stand-in engines and tools).
bool WriteExecutable(const QString &path, const QByteArray &content);

// The engine the end-to-end tests run. MVD_TEST_ENGINE names another engine file (the
// current release beside the sources, say); IsolateUserFolders then puts a copy of it in
// the sandbox's application data folder, where every core the test starts (and every
// program it runs) takes it as its working engine. Otherwise the build's Tools/yt-dlp.
QString TestEnginePath();
// True when the tests run with an engine named by MVD_TEST_ENGINE.
bool UsingOtherEngine();
// The current engine release beside the sources (../shared/engines); empty when absent.
QString CurrentEnginePath();
// A real JavaScript runtime (deno) for the tests that need one: MVD_TEST_DENO, else the
// one scripts/install-deps put in the caller's cache folder, else deno on the PATH;
// empty when there is none.
QString DenoPath();

} // namespace mvdtest

// Skips the current test when the shared real-world fixtures are absent.
#define MVD_REQUIRE_SHARED_FIXTURES()                                                  \
    do {                                                                               \
        if (mvdtest::SharedFixturesDir().isEmpty())                                    \
            QSKIP("shared real-world fixtures are not present in this checkout");     \
    } while (0)

// Skips the current test when the build's program folder lacks the engine link or the
// shipped catalogue (the end-to-end tests need both).
#define MVD_REQUIRE_ENGINE_AND_CATALOGUE()                                             \
    do {                                                                               \
        if (!QFile::exists(mvdtest::AppDir() + QStringLiteral("/Tools/yt-dlp")))       \
            QSKIP("yt-dlp is not installed");                                          \
        if (!QFile::exists(mvdtest::AppDir() + QStringLiteral("/Data/data.db")))       \
            QSKIP("the catalogue was not built");                                      \
    } while (0)

// Skips the current test when the current engine release is not beside the sources.
#define MVD_REQUIRE_CURRENT_ENGINE()                                                   \
    do {                                                                               \
        if (mvdtest::CurrentEnginePath().isEmpty())                                    \
            QSKIP("the current engine release is not present beside the sources");    \
    } while (0)

#define MVD_TEST_MAIN(TestObject)                                                      \
    int main(int argc, char *argv[])                                                   \
    {                                                                                  \
        mvdtest::IsolateUserFolders();                                                 \
        QCoreApplication app(argc, argv);                                              \
        TestObject tc;                                                                 \
        return QTest::qExec(&tc, argc, argv);                                          \
    }

// Widget tests need a QApplication; they include this header from a file that also
// includes <QApplication>.
#define MVD_GUI_TEST_MAIN(TestObject)                                                  \
    int main(int argc, char *argv[])                                                   \
    {                                                                                  \
        mvdtest::IsolateUserFolders();                                                 \
        QApplication app(argc, argv);                                                  \
        TestObject tc;                                                                 \
        return QTest::qExec(&tc, argc, argv);                                          \
    }
