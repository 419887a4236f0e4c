// The selector of a download that learns its video in the same engine run, and the
// chain built around it.
#include "TestEnv.h"
#include "core/download/FormatSelector.h"
#include "core/download/CommandLineGenerator.h"
#include "core/download/NameTemplate.h"
#include "core/download/CommandLine.h"

#include <QFileInfo>

namespace {

// Checks how a chosen format becomes the engine's selector string, and how a command chain built
// before its video is known is completed later. The helpers here build catalogue entries by hand
// and read tags and cover addresses back out of a finished chain. Each test takes its rows from a
// data method of the same name with "_data" added, which Qt Test runs first. The chain tests feed
// a small catalogue to the generator and inspect the resulting steps. The learning case
// additionally has to generate the chain, then set the current step, then complete it, in that
// order.
TFormatPtr Fmt(const QString &code, TFormatFileType ft, TTempOutputFormat tof, const QString &audio = QString())
{
    auto f = std::make_shared<TFormat>();
    f->FormatCode = code;
    f->FileType = ft;
    f->TempOutputFormat = tof;
    f->AudioFormatCode = audio;
    return f;
}

// The title is more than a label: the expected selectors take their height limit from it, so
// "1080p MP4" leads to [height<=1080]. The order of the formats matters too, since the selector
// lists their codes in the same order.
TInterfaceFormatPtr Interface(const QString &title, const TFormatList &formats)
{
    auto i = std::make_shared<TInterfaceFormat>();
    i->SetText(title);
    i->AvailableFormats()->append(formats);
    return i;
}

// The arguments keep %INPUT% and %OUTPUT% as placeholders for the generator to fill. The test rows
// that use this template expect a second step run by FFmpeg and a result ending in .mp3.
TEncodingTemplate Mp3()
{
    return TEncodingTemplate{8, 1, QStringLiteral("Audio only: MP3"),
                             QStringLiteral("-y -i %INPUT% -vn -sn -c:a libmp3lame %OUTPUT%"), QStringLiteral(".mp3")};
}

// The "-metadata" values of every FFmpeg step, and the cover address the chain fetches.
QStringList Tags(const TCommandLine &chain)
{
    // Values are collected in step order with duplicates kept, so comparing two of these lists
    // also catches a tag written twice or moved. The bound i + 1 < size keeps the read of the
    // following argument in range, even for a step without arguments.
    QStringList tags;
    for (const TCommandLineItem &item : chain.CommandLineItems())
        for (qsizetype i = 0; i + 1 < item.Args.size(); ++i)
            if (item.Backend == bkffmpeg && item.Args.at(i) == QLatin1String("-metadata"))
                tags << item.Args.at(i + 1);
    return tags;
}

// The step is recognised by the start of its message, so rewording that message makes this return
// an empty string, which the tests read as "no cover".
QString CoverAddress(const TCommandLine &chain)
{
    for (const TCommandLineItem &item : chain.CommandLineItems())
        if (item.InfoStr.startsWith(QLatin1String("Fetching the cover")))
            return item.Args.value(0); // the program fetches it itself: address, file
    return QString();
}

} // namespace

class TestFormatSelector : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void selector_data()
    {
        QTest::addColumn<TInterfaceFormatPtr>("chosen");
        QTest::addColumn<QString>("selector");
        // The codes 299 and 137 carry no sound and are each joined with 140, while 37 has its own
        // and stands alone. The fallbacks then loosen step by step: height and container, height
        // only, container only, and finally anything.
        QTest::newRow("mp4: catalogue codes, then by height and container")
            << Interface("1080p MP4", {Fmt("299", ftVideoOnly, tofMp4), Fmt("137", ftVideoOnly, tofMp4),
                                       Fmt("37", ftVideoWithAudio, tofMp4)})
            << "299+140/137+140/37/bv*[height<=1080][ext=mp4]+ba[ext=m4a]/b[height<=1080][ext=mp4]/"
               "bv*[height<=1080]+ba/b[height<=1080]/bv*[ext=mp4]+ba[ext=m4a]/b[ext=mp4]/bv*+ba/b";
        // For WebM the joined sound is 251, and the container filter asks for webm on both sides
        // of the plus sign, where MP4 asks for m4a sound.
        QTest::newRow("webm joins Opus")
            << Interface("720p WebM", {Fmt("247", ftVideoOnly, tofWebm), Fmt("45", ftVideoWithAudio, tofWebm)})
            << "247+251/45/bv*[height<=720][ext=webm]+ba[ext=webm]/b[height<=720][ext=webm]/bv*[height<=720]+ba/"
               "b[height<=720]/bv*[ext=webm]+ba[ext=webm]/b[ext=webm]/bv*+ba/b";
        // The format names its own audio code, so audio-en takes the place of the default 140. The
        // title holds no height, so both height groups drop out and the container fallback follows
        // directly.
        QTest::newRow("a stream's own audio, no height")
            << Interface("Best quality", {Fmt("video-hd", ftVideoOnly, tofMp4, "audio-en")})
            << "video-hd+audio-en/bv*[ext=mp4]+ba[ext=m4a]/b[ext=mp4]/bv*+ba/b";
        // Audio codes are offered singly, with nothing joined to them, and the fallbacks stay with
        // sound until the last one, b, which accepts a combined file.
        QTest::newRow("audio") << Interface("Best audio M4A", {Fmt("141", ftAudio, tofM4a), Fmt("140", ftAudio, tofM4a)})
                               << "141/140/ba[ext=m4a]/ba/b";
        QTest::newRow("opus audio") << Interface("Opus audio", {Fmt("251", ftAudio, tofOpus)})
                                    << "251/ba[ext=webm]/ba/b";
        // The fallback for 3GP ends in w, the worst combined format, and not in the bv*+ba/b that
        // closes the other video selectors.
        QTest::newRow("3gp") << Interface("3GP", {Fmt("36", ftVideoWithAudio, tof3gp)}) << "36/b[ext=3gp]/w";
        // A code that is no plain id never reaches the engine's selector grammar.
        QTest::newRow("odd codes left out")
            << Interface("360p MP4", {Fmt("18/best", ftVideoWithAudio, tofMp4), Fmt("134", ftVideoOnly, tofMp4, "a+b")})
            << "134+140/bv*[height<=360][ext=mp4]+ba[ext=m4a]/b[height<=360][ext=mp4]/bv*[height<=360]+ba/"
               "b[height<=360]/bv*[ext=mp4]+ba[ext=m4a]/b[ext=mp4]/bv*+ba/b";
    }
    void selector()
    {
        QFETCH(TInterfaceFormatPtr, chosen);
        QFETCH(QString, selector);
        QCOMPARE(FormatSelector(*chosen), selector);
    }

    void learningChain_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("mp3");
        QTest::addColumn<QStringList>("steps");  // backend of each step: e engine, f FFmpeg
        QTest::addColumn<QString>("selector");   // the -f of the engine step
        QTest::addColumn<QString>("merge");      // --merge-output-format, empty: none
        QTest::addColumn<QString>("finalExt");
        // A subtitle adds an FFmpeg step after the engine's for video. The audio row below also
        // passes "en" but expects a single step, so the subtitle is ignored there.
        QTest::newRow("video and audio with subtitle")
            << "137" << "en" << false << QStringList{"e", "f"} << "SEL" << "mp4" << ".mp4";
        QTest::newRow("video without subtitle") << "137" << "" << false << QStringList{"e"} << "SEL" << "mp4" << ".mp4";
        QTest::newRow("webm") << "248" << "en" << false << QStringList{"e", "f"} << "SEL" << "webm" << ".webm";
        QTest::newRow("audio") << "140" << "en" << false << QStringList{"e"} << "SEL" << "" << ".m4a";
        // Only sound is needed here, so the passed selector gives way to "bestaudio/best", nothing
        // is merged, and the FFmpeg step does the conversion.
        QTest::newRow("sound only of a video") << "137" << "" << true << QStringList{"e", "f"} << "bestaudio/best" << ""
                                               << ".mp3";
    }
    void learningChain()
    {
        QFETCH(QString, code);
        QFETCH(QString, subtitle);
        QFETCH(bool, mp3);
        QFETCH(QStringList, steps);
        QFETCH(QString, selector);
        QFETCH(QString, merge);
        QFETCH(QString, finalExt);
        // The code of a row picks its entry, and the entry's container decides the rest: 248 gives
        // a webm merge and a .webm name, while 140 gives .m4a without any merge.
        const TInterfaceFormatList catalogue{
            Interface("1080p MP4", {Fmt("137", ftVideoOnly, tofMp4)}),
            Interface("1080p WebM", {Fmt("248", ftVideoOnly, tofWebm)}),
            Interface("Best audio M4A", {Fmt("140", ftAudio, tofM4a)}),
        };
        TSettings settings;
        settings.OutputFolderPath = QStringLiteral("/out");
        TCommandLineGenerator generator(settings, TEngineFacts(), QStringLiteral("/tmp/t"),
                                        mp3 ? Mp3() : DoNotConvertTemplate(), catalogue);
        TCommandLineParameters params;
        // The leading dash is deliberate: such an address could be taken for an option, which is
        // why the check further down wants "--" directly before it.
        params.Url = QStringLiteral("-https://site/v");
        params.FormatCode = code;
        params.SubtitleCode = subtitle;
        // A marker that is no real selector shows that the text reaches -f unchanged.
        params.FormatSelector = QStringLiteral("SEL");
        // A saved document is never read by a run that learns the video.
        params.InfoJsonPath = QStringLiteral("/tmp/t/doc.info.json");
        TCommandLine chain;
        QString error;
        QVERIFY2(generator.GenerateCommandLine(params, chain, error), qPrintable(error));

        QStringList kinds;
        for (const TCommandLineItem &item : chain.CommandLineItems())
            kinds << (item.Backend == bkffmpeg ? QStringLiteral("f") : QStringLiteral("e"));
        QCOMPARE(kinds, steps);
        // The step is held in a local variable because args below refers into it.
        const TCommandLineItem first = chain.Item(0);
        const QStringList &args = first.Args;
        QCOMPARE(args.at(args.indexOf(QStringLiteral("-f")) + 1), selector);
        QCOMPARE(args.mid(args.size() - 2), (QStringList{QStringLiteral("--"), params.Url}));
        QVERIFY(!args.contains(QStringLiteral("--load-info-json")));
        QVERIFY(first.LinkArgs.isEmpty());
        QCOMPARE(args.contains(QStringLiteral("--merge-output-format")), !merge.isEmpty());
        if (!merge.isEmpty())
            QCOMPARE(args.at(args.indexOf(QStringLiteral("--merge-output-format")) + 1), merge);
        const qsizetype print = args.indexOf(QStringLiteral("--print-to-file"));
        // Without this check a missing option would give index -1, and the lookup below would read
        // an unrelated argument. The option takes two values, a template and then a file, so the
        // path is found at print + 2.
        QVERIFY(print > 0);
        QCOMPARE(args.at(print + 2), first.LearnedInfoPath);
        QVERIFY(first.LearnedInfoPath.startsWith(QStringLiteral("/tmp/t/") + generator.FileNameStub()));
        // The file the engine writes its facts to is temporary, so it must be on the chain's
        // deletion list or it would stay behind.
        QVERIFY(chain.TempFilesToDelete().contains(first.LearnedInfoPath));
        QCOMPARE(chain.TempNameBase(), QStringLiteral("/tmp/t/") + generator.FileNameStub());
        // The name is made once the title is known; the extension is already the chain's.
        QVERIFY(chain.FinalOutputFilePath().startsWith(QStringLiteral("/out/")));
        QVERIFY(chain.FinalOutputFilePath().endsWith(finalExt));
        // The engine is asked for subtitles only if a later step can put them into a video. With
        // "en" and code 140 there is one step, so the option must be absent.
        QCOMPARE(args.contains(QStringLiteral("--write-sub")), !subtitle.isEmpty() && steps.size() == 2 && !mp3);
    }

    // Once its run has learned the video, a learning chain is finished as the chain of the
    // video known before is made: the same file name from the template, the same tags,
    // the same cover, and the last step writes the file that is moved.
    void learnedChainEndsAsKnownFirst_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("mp3");
        QTest::addColumn<QString>("nameTemplate");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("joined with subtitle") << "137" << "en" << false << "%(uploader)s - %(title)s"
                                              << "Coast Films - Sunrise.mp4";
        QTest::newRow("joined") << "137" << "" << false << "%(upload_date)s %(title)s" << "20240517 Sunrise.mp4";
        // With an empty template the name falls back to the full title, "Coast Films - Sunrise",
        // and not to the title field, which is just "Sunrise".
        QTest::newRow("webm") << "248" << "en" << false << "" << "Coast Films - Sunrise.webm";
        QTest::newRow("sound of a video converted") << "137" << "" << true << "%(title)s" << "Sunrise.mp3";
        // The fields are outside text: one file in the output folder whatever they hold.
        QTest::newRow("separators in the fields") << "137" << "" << false << "%(uploader)s/%(title)s"
                                                  << "";
    }
    void learnedChainEndsAsKnownFirst()
    {
        QFETCH(QString, code);
        QFETCH(QString, subtitle);
        QFETCH(bool, mp3);
        QFETCH(QString, nameTemplate);
        QFETCH(QString, fileName);
        const TInterfaceFormatList catalogue{
            Interface("1080p MP4", {Fmt("137", ftVideoOnly, tofMp4)}),
            Interface("1080p WebM", {Fmt("248", ftVideoOnly, tofWebm)}),
            Interface("Best audio M4A", {Fmt("140", ftAudio, tofM4a)}),
        };
        QHash<QString, QString> fields{{"title", "Sunrise"}, {"uploader", "Coast Films"}, {"upload_date", "20240517"},
                                       {"description", "Boats\nand gulls"}, {"thumbnail", "https://img.example/s.jpg"}};
        const QString title = QStringLiteral("Coast Films - Sunrise");
        if (fileName.isEmpty()) {
            fields.insert(QStringLiteral("uploader"), QStringLiteral("../../etc"));
            fields.insert(QStringLiteral("title"), QStringLiteral("..\\x/.."));
        }
        TSettings settings;
        settings.OutputFolderPath = QStringLiteral("/out");
        settings.WriteMetadata = true;
        settings.NameTemplate = nameTemplate;
        // Builds the same download in two ways from identical settings. The learning form gets a
        // selector and only the address as its title, while the known form gets the fields and a
        // name already made from the template.
        auto generate = [&](bool learning, TCommandLine &chain) {
            TCommandLineGenerator generator(settings, TEngineFacts(), QStringLiteral("/tmp/t"), mp3 ? Mp3() : DoNotConvertTemplate(),
                                            catalogue);
            TCommandLineParameters params;
            params.Url = QStringLiteral("https://site/v");
            params.FormatCode = code;
            params.SubtitleCode = subtitle;
            if (learning) {
                params.FormatSelector = QStringLiteral("SEL");
                params.Title = params.Url;
            } else {
                params.Fields = fields;
                params.Title = NameTemplate::NameFor(nameTemplate, fields, title);
            }
            QString error;
            QVERIFY2(generator.GenerateCommandLine(params, chain, error), qPrintable(error));
        };
        TCommandLine known;
        generate(false, known);
        TCommandLine learned;
        generate(true, learned);
        // Nothing of the video is in the chain before its run.
        QVERIFY(Tags(learned).isEmpty());
        QVERIFY(CoverAddress(learned).isEmpty());

        // The engine step, first in the chain, is made the current one before the learned title
        // and fields are handed over.
        learned.SetCommandLineItemIndex(0);
        TCommandLineGenerator::CompleteLearnedChain(learned, title, fields);
        // Path and name are checked apart: a field such as "../../etc" must neither leave /out nor
        // create a folder below it.
        QCOMPARE(QFileInfo(learned.FinalOutputFilePath()).path(), QStringLiteral("/out"));
        QCOMPARE(QFileInfo(learned.FinalOutputFilePath()).fileName(), QFileInfo(known.FinalOutputFilePath()).fileName());
        if (!fileName.isEmpty())
            QCOMPARE(QFileInfo(learned.FinalOutputFilePath()).fileName(), fileName);
        QCOMPARE(Tags(learned), Tags(known));
        // Tags keep the field as it came, even in the row with separators; only the file name is
        // altered. The date is rewritten, from 20240517 to 2024-05-17.
        QVERIFY(Tags(learned).contains(QStringLiteral("artist=") + fields.value(QStringLiteral("uploader"))));
        QVERIFY(Tags(learned).contains(QStringLiteral("date=2024-05-17")));
        // WebM holds no cover.
        QCOMPARE(CoverAddress(learned), code == QLatin1String("248") ? QString() : QStringLiteral("https://img.example/s.jpg"));
        QCOMPARE(CoverAddress(known), CoverAddress(learned));
        // The engine leaves the tags to the program, and the last step writes the result.
        QVERIFY(!learned.Item(0).Args.contains(QStringLiteral("--embed-metadata")));
        // An engine step ends in the address, so this also proves that a step writing to the final
        // temporary path comes last, even for a video without subtitle or conversion.
        QCOMPARE(learned.CommandLineItems().constLast().Args.constLast(), learned.FinalTempFilePath());
        for (const TCommandLineItem &item : learned.CommandLineItems())
            QVERIFY(item.LearnedMetadataBefore.isEmpty());
        // Finished once only: a second call adds nothing.
        const int steps = learned.Count();
        TCommandLineGenerator::CompleteLearnedChain(learned, title, fields);
        QCOMPARE(learned.Count(), steps);
        QCOMPARE(Tags(learned), Tags(known));
    }

    void heights_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("height");
        QTest::newRow("mp4") << "1080p MP4" << 1080;
        QTest::newRow("av1") << "2160p MP4 (AV1)" << 2160;
        // Zero stands for "no height". A digit alone is not enough: neither the 4 in M4A nor the 3
        // that starts 3GP counts.
        QTest::newRow("none") << "Best audio M4A" << 0;
        QTest::newRow("3gp") << "3GP" << 0;
    }
    void heights()
    {
        QFETCH(QString, title);
        QFETCH(int, height);
        QCOMPARE(FormatHeight(title), height);
    }
};

MVD_TEST_MAIN(TestFormatSelector)
#include "test_format_selector.moc"
