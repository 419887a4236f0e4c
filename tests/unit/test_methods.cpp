/*
 * Exercises the free helper functions for text display, size and time formatting, link and URL
 * handling, file names, hashing, build numbers, enum parsing and desktop file association. QtTest
 * runs the private slots in declaration order; a slot with a matching _data slot runs once per
 * table row and picks up the columns by name through QFETCH. A failing QCOMPARE or QVERIFY returns
 * from the slot at once, so code that changes process-wide state, such as the default locale or
 * PATH, restores it before it asserts. The two association cases work on the same mimeapps.list in
 * the sandboxed config folder, while the other file cases use temporary directories that vanish
 * with their scope.
 */
#include "TestEnv.h"
#include "core/util/Methods.h"
#include "core/video/MediaKinds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <stdexcept>

// Has no data members, so cases can affect each other only through the process or the disk. When
// adding a column, keep its name and type identical in the _data slot and in the QFETCH line;
// QtTest checks both at run time, not at compile time.
class TestMethods : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Outside text shown on a terminal or in a row: escape sequences are shown, not obeyed;
    // bidirectional controls are dropped.
    void displayText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keepLines");
        QTest::addColumn<QString>("shown");
        // String literals streamed into a QString column are decoded as UTF-8, which is why the
        // dash, umlaut and Japanese text can be written directly.
        QTest::newRow("plain") << "Clip: one – ü 日本" << false << "Clip: one – ü 日本";
        // The input holds the real ESC character, while the doubled backslash in the expected text
        // stands for four visible characters: a backslash, x, 1 and b.
        QTest::newRow("colour") << "\x1b[31mred\x1b[0m" << false << "\\x1b[31mred\\x1b[0m";
        QTest::newRow("title of the terminal") << "\x1b]0;owned\x07x" << false << "\\x1b]0;owned\\x07x";
        // U+009B alone does the work of ESC plus "[" on some terminals. It is built from a QChar
        // because a lone 0x9B byte in a literal would not be valid UTF-8.
        QTest::newRow("eight-bit introducer") << QString(QChar(0x9B)) + "2J" << false << "\\x9b2J";
        // The NUL is appended as a QChar, since a C string literal would end there. Escapes have
        // two hex digits, so zero appears as \x00.
        QTest::newRow("delete and NUL") << QString(QChar(0x7F)) + QChar(0) << false << "\\x7f\\x00";
        QTest::newRow("bidi override dropped") << "abc\u202Egpj.exe\u202C" << false << "abcgpj.exe";
        QTest::newRow("isolates dropped") << "\u2066x\u2069" << false << "x";
        QTest::newRow("lines escaped") << "a\nb\tc\r" << false << "a\\x0ab\\x09c\\x0d";
        // keepLines spares newline and tab only. A carriage return is still escaped, because a
        // terminal would jump back to the line start and let later text overwrite what was shown.
        QTest::newRow("lines kept") << "a\nb\tc\r" << true << "a\nb\tc\\x0d";
    }
    void displayText()
    {
        QFETCH(QString, text);
        QFETCH(bool, keepLines);
        QFETCH(QString, shown);
        QCOMPARE(DisplayText(text, keepLines), shown);
    }

    void byteSize_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        // Each step is a factor of 1024 in 64-bit arithmetic. EB is 2^60, so only values just
        // short of 8 EB still fit in a qint64.
        const qint64 KB = 1024, MB = KB * KB, GB = MB * KB, TB = GB * KB, PB = TB * KB, EB = PB * KB;
        // The cast matters: a plain 0 is an int and would not match the qint64 column.
        QTest::newRow("zero") << qint64(0) << "0 Byte";
        QTest::newRow("negative") << qint64(-5) << "-5 Byte";
        // A unit is left only when the value exceeds 1024 of it, not when it reaches it. So 1024
        // stays in bytes, while 1025 / 1024 = 1.00098 prints as 1.00 KB; the same edge repeats at
        // the larger units below.
        QTest::newRow("1024 stays bytes") << KB << "1024 Byte";
        QTest::newRow("1025") << KB + 1 << "1.00 KB";
        QTest::newRow("1536") << qint64(1536) << "1.50 KB";
        QTest::newRow("1 MiB stays KB") << MB << "1024.00 KB";
        QTest::newRow("1 MiB + 1") << MB + 1 << "1.00 MB";
        QTest::newRow("2.5 MiB") << MB * 5 / 2 << "2.50 MB";
        QTest::newRow("1 GiB") << GB << "1024.00 MB";
        QTest::newRow("1 TiB") << TB << "1024.00 GB";
        QTest::newRow("1 TiB + 1") << TB + 1 << "1.00 TB";
        QTest::newRow("PB") << PB * 3 << "3.00 PB";
        QTest::newRow("1 EiB") << EB << "1024.00 PB";
        QTest::newRow("EB") << EB * 2 << "2.00 EB";
        // 2^63 - 1 divided by 2^60 is a hair under 8, and rounding to two decimals gives 8.00.
        QTest::newRow("max") << std::numeric_limits<qint64>::max() << "8.00 EB";
    }
    void byteSize()
    {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QCOMPARE(FormatByteSize(n), text);
    }

    void byteSizeUsesLocaleSeparatorWithoutGrouping()
    {
        // The default locale is global to the process. Both strings are computed before it is set
        // back, and compared only afterwards, so a failed comparison cannot leave German
        // formatting active for later cases.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString kb = FormatByteSize(1536);
        const QString big = FormatByteSize(qint64(1024) * 1024);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(kb, QStringLiteral("1,50 KB"));
        // German would group thousands as 1.024,00; the expected text has the decimal comma but no
        // group separator.
        QCOMPARE(big, QStringLiteral("1024,00 KB"));
    }

    void duration_data()
    {
        QTest::addColumn<qint64>("s");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        // Negative durations are clamped to zero rather than shown with a sign.
        QTest::newRow("negative") << qint64(-3) << "00:00:00";
        QTest::newRow("59") << qint64(59) << "00:00:59";
        QTest::newRow("60") << qint64(60) << "00:01:00";
        QTest::newRow("3600") << qint64(3600) << "01:00:00";
        // 3725 = 1 * 3600 + 2 * 60 + 5.
        QTest::newRow("3725") << qint64(3725) << "01:02:05";
        QTest::newRow("just below a day") << qint64(86399) << "23:59:59";
        // Hours do not roll over into days and may outgrow two digits: 360000 / 3600 = 100.
        QTest::newRow("100 hours") << qint64(360000) << "100:00:00";
    }
    void duration()
    {
        QFETCH(qint64, s);
        QFETCH(QString, text);
        QCOMPARE(FormatDuration(s), text);
    }

    void timestampName()
    {
        const QString name = TimestampName();
        // The pattern pins the digit counts and underscores; the parse below then rejects
        // impossible values such as month 13.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2}$")).match(name).hasMatch(),
                 qPrintable(name));
        const QDateTime parsed = QDateTime::fromString(name, QStringLiteral("yyyy_MM_dd_HH_mm_ss"));
        QVERIFY(parsed.isValid());
        // Both times are local. The wide two-minute margin keeps a slow machine from failing the
        // case, and qAbs accepts a difference in either direction.
        QVERIFY(qAbs(parsed.secsTo(QDateTime::currentDateTime())) < 120);
    }

    void validLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("https") << "https://www.youtube.com/watch?v=abc" << true;
        QTest::newRow("http") << "http://example.com" << true;
        QTest::newRow("www") << "www.example.com" << true;
        // Only the prefix counts: "www" needs no dot after it. The rows below show that the prefix
        // match is case-sensitive and that leading blanks are not trimmed.
        QTest::newRow("www word") << "wwwhatever" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.com" << false;
        QTest::newRow("upper-case www") << "WWW.example.com" << false;
        QTest::newRow("leading blank") << " https://example.com" << false;
        QTest::newRow("ftp") << "ftp://example.com" << false;
        QTest::newRow("no slashes") << "https:example.com" << false;
        QTest::newRow("empty") << "" << false;
    }
    void validLink()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsValidLink(text), valid);
    }

    void stripQuery_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("no query") << "https://i.ytimg.com/vi/x/hq.jpg" << "https://i.ytimg.com/vi/x/hq.jpg";
        QTest::newRow("query") << "https://i.ytimg.com/vi/x/hq.jpg?sqp=1&rs=2" << "https://i.ytimg.com/vi/x/hq.jpg";
        // The cut is at the first question mark, so later ones go with the query. With the mark in
        // first place the result is an empty string.
        QTest::newRow("several") << "a?b?c" << "a";
        QTest::newRow("leading") << "?abc" << "";
        QTest::newRow("trailing") << "abc?" << "abc";
    }
    void stripQuery()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(StripUrlQuery(text), result);
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("suffix");
        // Empty when only the rules are checked (long names).
        QTest::addColumn<QString>("expected");
        const QString mp4 = QStringLiteral(".mp4");
        const QString none;
        const QString idx = QStringLiteral("_12");
        QTest::newRow("plain") << "Title" << mp4 << none << "Title.mp4";
        // Each of the nine reserved characters becomes one underscore, so the length is kept: two
        // before the C and seven after it. The blank stays.
        QTest::newRow("reserved nine") << "A/B: C?\"*<>\\|" << mp4 << none << "A_B_ C_______.mp4";
        // Two rules meet here: the NUL turns into an underscore instead of ending the name, and
        // the leading dot is replaced so that the file is not hidden.
        QTest::newRow("NUL hides nothing") << QStringLiteral(".bashrc") + QChar(0) + QStringLiteral("x") << mp4 << none
                                           << "_bashrc_x.mp4";
        QTest::newRow("NUL victim") << QStringLiteral("victim.txt") + QChar(0) + QStringLiteral("junk") << mp4 << idx
                                    << "victim.txt_junk_12.mp4";
        // The literal is split before the d because a hex escape takes all hex digits that follow;
        // "\x7fd" would be read as one character.
        QTest::newRow("tab newline DEL") << QStringLiteral("a\tb\nc\x7f" "d") << mp4 << none << "a_b_c_d.mp4";
        // Slashes are replaced first in effect, giving ".._.._etc_passwd", and then only the
        // leading dot becomes an underscore. Dots further in are harmless without a separator and
        // stay.
        QTest::newRow("dot dot slash") << "../../etc/passwd" << mp4 << none << "_._.._etc_passwd.mp4";
        // A title of nothing but dots "." or ".." falls back to "video" instead of becoming
        // underscores.
        QTest::newRow("dot") << "." << mp4 << none << "video.mp4";
        QTest::newRow("dot dot") << ".." << none << none << "video";
        QTest::newRow("leading dash") << "-rf" << mp4 << idx << "_rf_12.mp4";
        QTest::newRow("leading dot") << ".hidden" << mp4 << none << "_hidden.mp4";
        // Invisible controls are deleted without a placeholder, unlike the reserved characters, so
        // the neighbours close up.
        QTest::newRow("bidi dropped") << QStringLiteral("evil\u202Egpj.exe\u2066x\u2069") << mp4 << none
                                      << "evilgpj.exex.mp4";
        QTest::newRow("only bidi") << QStringLiteral("\u202A\u202B\u2067") << mp4 << none << "video.mp4";
        // Marks that no one sees in a file manager, nor in a terminal.
        QTest::newRow("direction marks") << QStringLiteral("a\u200Eb\u200Fc\u061Cd") << mp4 << none << "abcd.mp4";
        QTest::newRow("zero width and BOM") << QStringLiteral("\uFEFFa\u200Bb\u200Dc\u2060d\u00ADe") << mp4 << none
                                            << "abcde.mp4";
        // Control characters from U+0080 to U+009F are deleted, while the ASCII ones in the tab,
        // newline and DEL row become underscores.
        QTest::newRow("C1 and separators") << QStringLiteral("a\u0085b\u2028c\u2029d\u009Be\u0080") << mp4 << none
                                           << "abcde.mp4";
        // These characters lie above U+FFFF and take two UTF-16 units each, so they can be
        // recognised only as whole code points.
        QTest::newRow("tag characters") << QStringLiteral("flag\U000E0067\U000E0062") << mp4 << none << "flag.mp4";
        QTest::newRow("only invisible") << QStringLiteral("\u200E\uFEFF\u2028") << mp4 << none << "video.mp4";
        // The fallback name is for titles with nothing left; five replaced characters still count
        // as a name.
        QTest::newRow("only forbidden") << "/\\:*?" << mp4 << none << "_____.mp4";
        QTest::newRow("blank") << "   " << mp4 << none << "video.mp4";
        QTest::newRow("unicode kept") << QStringLiteral("Caf\u00e9 \u65e5\u672c \U0001F600") << mp4 << none
                                      << QStringLiteral("Caf\u00e9 \u65e5\u672c \U0001F600.mp4");
        // Half a surrogate pair has no UTF-8 encoding, so it is replaced before the name reaches
        // the disk.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("a") << mp4 << none << "_a.mp4";
        // The limit is counted in UTF-8 bytes and covers suffix and extension: 251 + 4 = 255 here,
        // and 248 + 3 + 4 = 255 in the indexed row.
        QTest::newRow("300 ascii") << QString(300, QLatin1Char('a')) << mp4 << none << QString(251, QLatin1Char('a')) + mp4;
        QTest::newRow("300 ascii indexed") << QString(300, QLatin1Char('a')) << mp4 << idx
                                           << QString(248, QLatin1Char('a')) + idx + mp4;
        // Each letter takes two bytes: 124 * 2 = 248, plus 3 for "_12" and 4 for ".mp4" is 255.
        QTest::newRow("200 e-acute") << QString(200, QChar(0xE9)) << mp4 << idx << QString(124, QChar(0xE9)) + idx + mp4;
        // Three bytes per character, and 8 for suffix and extension: 247 / 3 leaves 82 whole
        // characters, so the name ends at 254 bytes rather than splitting one.
        QTest::newRow("90 CJK") << QString(90, QChar(0x65E5)) << QStringLiteral(".webm") << idx
                                << QString(82, QChar(0x65E5)) + idx + QStringLiteral(".webm");
        QString emoji;
        for (int i = 0; i < 100; ++i)
            emoji += QStringLiteral("\U0001F600");
        // Four bytes each in UTF-8 give 248 / 4 = 62 emoji. QString::left counts UTF-16 units, two
        // per emoji, hence 2 * 62.
        QTest::newRow("100 emoji") << emoji << mp4 << idx << emoji.left(2 * 62) + idx + mp4;
        QString accents;
        for (int i = 0; i < 200; ++i)
            accents += QStringLiteral("e\u0301");
        // An accent is never parted from its letter at the cut.
        QTest::newRow("combining accents") << accents << mp4 << none << accents.left(2 * 83) + mp4;
        // QStringLiteral takes its length from the array, so the trailing NUL is part of the title
        // and shows up as the last underscore.
        QTest::newRow("subtitle code") << QStringLiteral("{GUID}.../x\u0000") << QStringLiteral(".vtt") << none
                                       << "{GUID}..._x_.vtt";
    }
    void fileName()
    {
        QFETCH(QString, text);
        QFETCH(QString, ext);
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        const QString name = BuildFileName(text, ext, suffix);
        QCOMPARE(name, expected);

        QVERIFY(name.toUtf8().size() <= MaxFileNameBytes);
        // Shortening may take only from the title; a lost index could make two names collide, and
        // a lost extension would change the file type.
        QVERIFY(name.endsWith(suffix + ext));
        QVERIFY(name != QLatin1String(".") && name != QLatin1String("..") && !name.isEmpty());
        QVERIFY(!name.startsWith(QLatin1Char('.')) && !name.startsWith(QLatin1Char('-')));
        // Walks UTF-16 units, so characters above U+FFFF appear here as surrogate halves and pass
        // the category check. For those, the exact comparison above is what catches a leftover.
        for (const QChar c : name) {
            QVERIFY(c.unicode() >= 0x20 && c.unicode() != 0x7F && c != QLatin1Char('/'));
            QVERIFY(!(c.unicode() >= 0x202A && c.unicode() <= 0x202E) && !(c.unicode() >= 0x2066 && c.unicode() <= 0x2069));
            QVERIFY(!(c.unicode() >= 0x80 && c.unicode() <= 0x9F));
            QVERIFY(c.category() != QChar::Other_Format && c.category() != QChar::Separator_Line
                    && c.category() != QChar::Separator_Paragraph);
        }
        QCOMPARE(name.toUtf8().toStdString().find('\0'), std::string::npos);
        QCOMPARE(QString::fromUtf8(name.toUtf8()), name); // valid UTF-8 through and through

        // The file system takes it as one name inside the folder.
        QTemporaryDir dir;
        QFile f(dir.path() + QLatin1Char('/') + name);
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(f.errorString()));
        f.close();
        // QDir::Hidden is needed so that a name with a leading dot would be listed too.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{name});
        // SanitizeFileName must stay equal to BuildFileName with its default extension and suffix.
        QCOMPARE(SanitizeFileName(text), BuildFileName(text));
    }

    void base64()
    {
        QCOMPARE(Base64Encode(QString()), QString());
        // One input byte gives two padding signs, two bytes give one, and a multiple of three
        // gives none.
        QCOMPARE(Base64Encode(QStringLiteral("f")), QStringLiteral("Zg=="));
        QCOMPARE(Base64Encode(QStringLiteral("fo")), QStringLiteral("Zm8="));
        QCOMPARE(Base64Encode(QStringLiteral("foobar")), QStringLiteral("Zm9vYmFy"));
        // UTF-8 bytes of e-acute, and no line breaks in long output
        QCOMPARE(Base64Encode(QStringLiteral("\u00e9")), QStringLiteral("w6k="));
        // 500 bytes encode to 668 characters, well past the 76 at which MIME-style encoders break
        // lines.
        QVERIFY(!Base64Encode(QString(500, QLatin1Char('x'))).contains(QLatin1Char('\n')));
        // The standard alphabet ("+" and "/"), not the URL-safe one.
        QCOMPARE(Base64Encode(QStringLiteral(">>>")), QStringLiteral("Pj4+"));
        QCOMPARE(Base64Encode(QStringLiteral("\u00ff?")), QStringLiteral("w78/"));
    }

    void fileFacts()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("abc.bin"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("abc");
        // Closing flushes QFile's buffer; without it the functions below could read a file that is
        // still empty.
        f.close();
        // The digest is expected in upper-case hex, whereas QByteArray::toHex gives lower case.
        QCOMPARE(FileMd5Hex(path), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
        QCOMPARE(GetFileSize(path), qint64(3));

        const QString empty = dir.filePath(QStringLiteral("empty"));
        QFile e(empty);
        QVERIFY(e.open(QIODevice::WriteOnly));
        e.close();
        // An empty file is valid input with its own well-known digest, unlike a missing file,
        // which throws.
        QCOMPARE(FileMd5Hex(empty), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
        QCOMPARE(GetFileSize(empty), qint64(0));

        const QString missing = dir.filePath(QStringLiteral("missing"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, FileMd5Hex(missing));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, GetFileSize(missing));
        // A directory exists but cannot be read as a file, so hashing it has to throw as well
        // instead of returning the digest of no data.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, FileMd5Hex(dir.path()));
    }

    void buildNumber()
    {
        const QString own = GetFileBuildNumber(QCoreApplication::applicationFilePath());
        // MVD_BUILD_NUMBER has to be defined as a string literal for the build, because
        // QStringLiteral does not accept a variable.
        QCOMPARE(own, QStringLiteral(MVD_BUILD_NUMBER));
        QVERIFY(!own.isEmpty());
        // Another file, a missing one and the folder carry no version.
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("other"));
        // The copy has the same bytes as the running program yet must yield an empty string, so
        // the answer depends on which file is meant and not on its content.
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), other));
        QCOMPARE(GetFileBuildNumber(other), QString());
        QCOMPARE(GetFileBuildNumber(dir.filePath(QStringLiteral("nothing"))), QString());
        QCOMPARE(GetFileBuildNumber(QString()), QString());
        // A link to the running program is the program.
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), link));
        QCOMPARE(GetFileBuildNumber(link), own);
    }

    void guid()
    {
        const QRegularExpression form(
            QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
        const QString a = NewGuidString();
        const QString b = NewGuidString();
        // 32 hex digits, four hyphens and two braces make 38. The size check also excludes a
        // trailing newline, which "$" in the pattern would tolerate.
        QCOMPARE(a.size(), 38);
        QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
        QVERIFY(a != b);
    }

    void enumsFromText_data()
    {
        // One text drives both parsers, and the enums travel as int, which QtTest can store and
        // print without further declarations.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("tempFormat");
        QTest::newRow("0") << "0" << int(ftAudio) << int(tofMp4);
        QTest::newRow("1") << "1" << int(ftVideoOnly) << int(tofWebm);
        QTest::newRow("2") << "2" << int(ftVideoWithAudio) << int(tofM4a);
        // The parsers have different ranges: "3" is already unknown as a file type but still a
        // valid temp format, up to "4".
        QTest::newRow("3") << "3" << int(ftUnknown) << int(tofOpus);
        QTest::newRow("4") << "4" << int(ftUnknown) << int(tof3gp);
        QTest::newRow("5") << "5" << int(ftUnknown) << int(tofNone);
        QTest::newRow("leading blank") << " 1" << int(ftUnknown) << int(tofNone);
        QTest::newRow("trailing blank") << "1 " << int(ftUnknown) << int(tofNone);
        QTest::newRow("letter") << "a" << int(ftUnknown) << int(tofNone);
        QTest::newRow("empty") << "" << int(ftUnknown) << int(tofNone);
        // The whole text must be the single expected digit. A numeric conversion would read "01"
        // as 1 and accept it.
        QTest::newRow("two digits") << "01" << int(ftUnknown) << int(tofNone);
    }
    void enumsFromText()
    {
        QFETCH(QString, text);
        QFETCH(int, fileType);
        QFETCH(int, tempFormat);
        QCOMPARE(int(FileTypeFromText(text)), fileType);
        QCOMPARE(int(TempOutputFormatFromText(text)), tempFormat);
    }

    void fileAssociation()
    {
        const QString home = mvdtest::SandboxHome();
        // Must come before the prefix checks: startsWith is true for an empty string, so they
        // would prove nothing. Together they stop the case before any registration is written
        // outside the sandbox.
        QVERIFY(!home.isEmpty());
        const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QVERIFY(dataHome.startsWith(home));
        QVERIFY(configHome.startsWith(home));

        // The blank and the dollar sign are there on purpose, as both force quoting in the Exec
        // line.
        const QString exe = QStringLiteral("/opt/My App/mvd$1");
        QVERIFY(RegisterFileAssociation(QStringLiteral("mrq"), QStringLiteral("MRQFile"), exe,
                                        QStringLiteral("MorvaneYoutubeDownload Export File & more")));

        QFile mime(dataHome + QStringLiteral("/mime/packages/morvane-mrq.xml"));
        QVERIFY(mime.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(mime.readAll());
        QVERIFY(xml.contains(QStringLiteral("<mime-type type=\"application/x-morvane-project\">")));
        QVERIFY(xml.contains(QStringLiteral("<glob pattern=\"*.mrq\"/>")));
        // The description goes into XML, so its ampersand must arrive as an entity or the file
        // would not parse.
        QVERIFY(xml.contains(QStringLiteral("<comment>MorvaneYoutubeDownload Export File &amp; more</comment>")));

        QFile desktop(dataHome + QStringLiteral("/applications/morvane-video-downloader.desktop"));
        QVERIFY(desktop.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(desktop.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        // Quoted, with "$" escaped for the quoting rule and that backslash doubled for the value rule.
        QVERIFY2(lines.contains(QStringLiteral("Exec=\"/opt/My App/mvd\\\\$1\" %f")), qPrintable(lines.join(u'|')));
        QVERIFY(lines.contains(QStringLiteral("MimeType=application/x-morvane-project;")));

        QFile apps(configHome + QStringLiteral("/mimeapps.list"));
        QVERIFY(apps.open(QIODevice::ReadOnly));
        const QString list = QString::fromUtf8(apps.readAll());
        QVERIFY(list.contains(QStringLiteral("[Default Applications]")));
        QVERIFY2(list.contains(QStringLiteral("application/x-morvane-project=morvane-video-downloader.desktop")),
                 qPrintable(list));

        // The generated type file is expected only where the tool is installed, so the case also
        // passes on minimal systems.
        if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
            QVERIFY(QFile::exists(dataHome + QStringLiteral("/mime/application/x-morvane-project.xml")));

        // A second registration rewrites, does not duplicate.
        QVERIFY(RegisterFileAssociation(QStringLiteral("mrq"), QStringLiteral("MRQFile"), QStringLiteral("/usr/bin/x"),
                                        QStringLiteral("D")));
        // Read the file anew: the registration replaces it, so an old handle sees the old text.
        QFile again(configHome + QStringLiteral("/mimeapps.list"));
        QVERIFY(again.open(QIODevice::ReadOnly));
        const QString second = QString::fromUtf8(again.readAll());
        // The key is counted with its equals sign, so a second default entry for the same type
        // would be noticed.
        QCOMPARE(second.count(QStringLiteral("application/x-morvane-project=")), 1);
        QVERIFY(second.contains(QStringLiteral("application/x-morvane-project=morvane-video-downloader.desktop")));

        // An extension that is not a plain name writes nothing and still answers true.
        QVERIFY(RegisterFileAssociation(QStringLiteral("../x"), QStringLiteral("P"), exe, QStringLiteral("D")));
        // With the extension pasted in unchecked, the "../" would become part of the path. Both
        // places where such a file could be looked for are checked, since the return value is true
        // either way.
        QVERIFY(!QFile::exists(dataHome + QStringLiteral("/mime/packages/morvane-../x.xml")));
        QVERIFY(!QFile::exists(dataHome + QStringLiteral("/mime/x.xml")));
    }

    void fileAssociationWithoutDesktopTools()
    {
        // Without xdg-mime the default goes into mimeapps.list directly, keeping what is there.
        const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // Lets the case run on its own, when no earlier registration has created the config
        // folder.
        QDir().mkpath(configHome);
        QFile apps(configHome + QStringLiteral("/mimeapps.list"));
        // Truncate discards the entries left by the previous case, so the exact comparison at the
        // end starts from known text.
        QVERIFY(apps.open(QIODevice::WriteOnly | QIODevice::Truncate));
        apps.write("[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                   "text/html=browser.desktop\napplication/x-morvane-project=old.desktop\n");
        apps.close();
        // PATH is pointed at a folder that does not exist so that lookups through it find no
        // tools. It is restored right after the call and before the next check, which could
        // otherwise return early and leave the whole process without a PATH.
        const QByteArray savedPath = qgetenv("PATH");
        qputenv("PATH", "/nonexistent-mvd-path");
        RegisterFileAssociation(QStringLiteral("mrq"), QStringLiteral("MRQFile"), QStringLiteral("/usr/bin/mvd"),
                                QStringLiteral("D"));
        qputenv("PATH", savedPath);
        // The handle was closed before the registration, so opening it again goes by name and sees
        // the new text even if the file was replaced.
        QVERIFY(apps.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(apps.readAll());
        // The whole file is compared: the other section, the blank line and the browser entry are
        // unchanged, and the old.desktop default is replaced rather than joined by a second line.
        QCOMPARE(text, QStringLiteral("[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                                      "text/html=browser.desktop\n"
                                      "application/x-morvane-project=morvane-video-downloader.desktop\n"));
    }
};

// The moc output is included after the class because Q_OBJECT is used in a .cpp file, and the
// generated code needs the full class definition above it.
MVD_TEST_MAIN(TestMethods)
#include "test_methods.moc"
