// Links that reach the program from outside: which parameters, scheme addresses and
// clipboard texts give a link to add, and which are refused.
#include "core/adding/HandedLink.h"

#include <QtTest>

// Checks which outside text is accepted as a link to add. One test passes single parameters,
// either plain web addresses or the program's own scheme wrapping an encoded one, and expects the
// link back or an empty string for a refusal. The other pulls links out of free text such as a
// clipboard might hold.
class TestHandedLink : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromParam_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("link");
        const QString watch = QStringLiteral("https://www.youtube.com/watch?v=abc&t=10");
        QTest::newRow("web link") << watch << watch;
        QTest::newRow("http") << QStringLiteral("http://127.0.0.1:8080/v.mpd") << QStringLiteral("http://127.0.0.1:8080/v.mpd");
        // The encoded %26 must be decoded only after the query is split. Otherwise "t=10" would
        // become a second parameter of the outer address and be lost from the link.
        QTest::newRow("scheme, encoded")
            << QStringLiteral("morvane://add?url=https%3A%2F%2Fwww.youtube.com%2Fwatch%3Fv%3Dabc%26t%3D10") << watch;
        QTest::newRow("scheme without slashes")
            << QStringLiteral("morvane:add?url=https%3A%2F%2Fa.example%2Fv") << QStringLiteral("https://a.example/v");
        QTest::newRow("scheme, upper case") << QStringLiteral("MORVANE://ADD?url=https%3A%2F%2Fa.example%2F")
                                            << QStringLiteral("https://a.example/");
        // The wrapped link has to meet the same rule as a bare one, so the scheme is no way around
        // the limit to web addresses.
        QTest::newRow("scheme, file link") << QStringLiteral("morvane://add?url=file%3A%2F%2F%2Fetc%2Fpasswd") << QString();
        QTest::newRow("scheme, script") << QStringLiteral("morvane://add?url=javascript%3Aalert(1)") << QString();
        QTest::newRow("scheme, no url") << QStringLiteral("morvane://add") << QString();
        // Two links are ambiguous, so the whole address is refused and neither one is picked.
        QTest::newRow("scheme, two urls")
            << QStringLiteral("morvane://add?url=https%3A%2F%2Fa.example%2F&url=https%3A%2F%2Fb.example%2F") << QString();
        QTest::newRow("scheme, other action") << QStringLiteral("morvane://delete?url=https%3A%2F%2Fa.example%2F") << QString();
        QTest::newRow("scheme, option as link") << QStringLiteral("morvane://add?url=--exec%3Dtouch") << QString();
        QTest::newRow("project file") << QStringLiteral("/home/u/list.mrq") << QString();
        QTest::newRow("option") << QStringLiteral("--exec=rm") << QString();
        QTest::newRow("ftp") << QStringLiteral("ftp://a.example/v") << QString();
        QTest::newRow("no host") << QStringLiteral("https:///v") << QString();
        QTest::newRow("blank inside") << QStringLiteral("https://a.example/a b") << QString();
        // The hex escape ends with the literal; a further hex digit typed after it would become
        // part of the same character.
        QTest::newRow("control character") << QStringLiteral("https://a.example/a\x01") << QString();
        QTest::newRow("bidi control") << QStringLiteral("https://a.example/a") + QChar(0x202E) << QString();
        // The prefix has 18 characters, so this text exceeds the limit by 18 and does not test the
        // exact boundary.
        QTest::newRow("too long") << QStringLiteral("https://a.example/") + QString(THandedLink::MaxLength, QLatin1Char('a'))
                                  << QString();
    }

    void fromParam()
    {
        QFETCH(QString, param);
        QFETCH(QString, link);
        QCOMPARE(THandedLink::FromParam(param), link);
    }

    void linksInText()
    {
        // Blank, newline and tab all separate links. The first link appears twice but is returned
        // once, in order of first appearance, and the ftp, www and javascript words are passed
        // over.
        const QString text = QStringLiteral("see https://a.example/1 and\nhttps://a.example/2\thttps://a.example/1 "
                                            "ftp://x/y www.a.example javascript:alert(1)");
        QCOMPARE(THandedLink::LinksInText(text),
                 (QStringList{QStringLiteral("https://a.example/1"), QStringLiteral("https://a.example/2")}));
        // The second argument caps the number of links, so with 1 only the first is returned.
        QCOMPARE(THandedLink::LinksInText(text, 1), QStringList{QStringLiteral("https://a.example/1")});
        QVERIFY(THandedLink::LinksInText(QStringLiteral("no links here")).isEmpty());
    }
};

// No application object is created, so the tested code has to work without one.
QTEST_APPLESS_MAIN(TestHandedLink)
#include "test_handed_link.moc"
