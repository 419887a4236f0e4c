// From a link to a described video with the real engine: yt-dlp reads a DASH manifest
// served from 127.0.0.1, the program maps its format codes through the shipped catalogue
// and adds one row with the default choices.
#include "TaskWait.h"
#include "DashFixture.h"
#include "TestEnv.h"
#include "core/app/AppCore.h"
#include "core/adding/VideoAdder.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/settings/SettingsManager.h"

#include <QDir>
#include <QFile>
#include <QSet>

using namespace mvdtest;

class TestVideoInfoE2E : public QObject
{
    Q_OBJECT

    std::unique_ptr<DashFixture> FDash;

    // A core laid out like the program's first start, from the build's program folder.
    std::unique_ptr<TAppCore> NewCore()
    {
        auto core = std::make_unique<TAppCore>(AppDir());
        QString err;
        if (!core->Initialize(err))
            qWarning("core initialisation: %s", qPrintable(err));
        return core;
    }

private Q_SLOTS:
    void initTestCase()
    {
        MVD_REQUIRE_ENGINE_AND_CATALOGUE();
        FDash = std::make_unique<DashFixture>();
        if (!FDash->IsReady())
            QSKIP(qPrintable(FDash->ErrorMsg()));
    }

    void linkBecomesDescribedVideo()
    {
        auto core = NewCore();
        QVERIFY(core->FormatDataAccess);
        QVERIFY2(!core->FormatDataAccess->InterfaceFormats().isEmpty(), qPrintable(core->FormatDataAccess->ErrorMsg()));
        QVERIFY(core->SettingsManager);
        QCOMPARE(core->SettingsManager->Settings().PreferedSubLang, QStringLiteral("en"));

        TVideoAdder adder(*core);
        QString err;
        err = AwaitTask(adder.ExtractVideoInfo(FDash->ManifestUrl()));
        QVERIFY2(err.isEmpty(), qPrintable(err));

        QCOMPARE(core->Rows.Count(), 1);
        QCOMPARE(core->Rows.Count(), 1);
        const TVideoInfoPtr v = core->Rows.At(0)->Video();
        QCOMPARE(core->Rows.At(0)->Video(), v);
        QCOMPARE(core->Rows.IndexOf(core->Rows.At(0)), 0);
        QCOMPARE(v->Url, FDash->ManifestUrl());
        // The generic extractor names the video after the manifest and reports neither an
        // uploader nor a duration for it.
        QCOMPARE(v->Title, QStringLiteral("video"));
        QCOMPARE(v->Duration, qint64(0));

        // Every served code maps to a catalogue entry; entries come sorted by catalogue id and
        // each shares the catalogue's own list of engine formats.
        QSet<QString> codes;
        int lastIndex = -1;
        for (const TInterfaceFormatPtr &f : v->InterfaceFormats) {
            QVERIFY(f->Index() > lastIndex);
            lastIndex = f->Index();
            codes.insert(f->Format()->FormatCode);
            bool shared = false;
            for (const TInterfaceFormatPtr &c : core->FormatDataAccess->InterfaceFormats())
                if (c->Index() == f->Index())
                    shared = c->AvailableFormats() == f->AvailableFormats() && c->Text() == f->Text();
            QVERIFY2(shared, qPrintable(f->Text()));
        }
        QCOMPARE(codes, (QSet<QString>{QStringLiteral("137"), QStringLiteral("140"), QStringLiteral("248"),
                                        QStringLiteral("251")}));

        // "No subtitles" first, then English from the manifest's text/vtt set, preselected.
        QCOMPARE(v->Subtitles.size(), 2);
        QCOMPARE(v->Subtitles.at(0), NoSubtitlesItem());
        QCOMPARE(v->Subtitles.at(1).Code, QStringLiteral("en"));
        QCOMPARE(v->Subtitles.at(1).DisplayName, QStringLiteral("English"));
        QCOMPARE(v->Subtitles.at(1).Format, QStringLiteral("vtt"));
        QCOMPARE(v->SelectedSubtitleIndex, 1);
        QCOMPARE(core->Rows.At(0)->SelectedSubtitleIndex, 1);

        // The default format is the first of the video's formats in the catalogue's order.
        int expected = -1;
        for (const TInterfaceFormatPtr &c : core->FormatDataAccess->InterfaceFormats()) {
            for (int i = 0; i < v->InterfaceFormats.size() && expected < 0; ++i)
                if (v->InterfaceFormats.at(i)->Index() == c->Index())
                    expected = i;
            if (expected >= 0)
                break;
        }
        QCOMPARE(v->SelectedFormatIndex, expected);
        QCOMPARE(core->Rows.At(0)->SelectedFormatIndex, expected);
        QVERIFY(!core->Rows.At(0)->EncodingTemplates.isEmpty());
    }

    void hostileLinesFailAsLinks()
    {
        // Lines that look like engine options never become options.
        auto core = NewCore();
        const QString marker = QDir(SandboxHome()).filePath(QStringLiteral("PWNED"));
        const QStringList lines{QStringLiteral("--exec=touch ") + marker,
                                QStringLiteral("http://127.0.0.1:1/v\" --exec \"touch ") + marker};
        QDir::setCurrent(SandboxHome());
        TVideoAdder adder(*core);
        AwaitTask(adder.AddVideosInBatch(lines));
        QVERIFY(core->Rows.IsEmpty());
        QVERIFY(!QFile::exists(marker));
        QVERIFY(!QFile::exists(QDir(SandboxHome()).filePath(QStringLiteral("PWNED"))));
        QStringList errors;
        for (const TLogItem &item : core->Logs())
            if (item.LogType == ltError)
                errors << item.Msg;
        QCOMPARE(errors.size(), 2);
        // The option-like line is no link and never reached the engine; the other went as
        // one whole link and failed as one, said in plain words without engine hints.
        QCOMPARE(errors.at(0), QStringLiteral("Line 1: Not a link: ") + lines.at(0));
        QVERIFY2(errors.at(1).endsWith(QLatin1Char(' ') + lines.at(1)), qPrintable(errors.at(1)));
        QVERIFY2(!errors.at(1).startsWith(QStringLiteral("ERROR:")) && !errors.at(1).contains(QStringLiteral("--default-search")),
                 qPrintable(errors.at(1)));
    }
};

MVD_TEST_MAIN(TestVideoInfoE2E)
#include "test_videoinfo_e2e.moc"
