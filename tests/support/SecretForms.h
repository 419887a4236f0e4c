#pragma once
// The forms in which the engines take a proxy with a password, for tests that check that
// no log, engine output file or log package holds the password. Each password is made
// of pieces found nowhere else, so a half-masked password shows up as a leftover piece.
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

namespace mvdtest {

inline void AddProxyForms()
{
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QString>("password");
    QTest::newRow("with scheme") << "http://alice:Zq1Kx@127.0.0.1:3128" << "Zq1Kx";
    QTest::newRow("without scheme") << "alice:Wv8Jy@127.0.0.1:3128" << "Wv8Jy";
    QTest::newRow("socks") << "socks5h://alice:Pm3Lt@127.0.0.1:1080" << "Pm3Lt";
    QTest::newRow("blanks") << "http://alice:Hb5 Rk2@127.0.0.1:3128" << "Hb5 Rk2";
    QTest::newRow("quotes") << "socks5://alice:Gf4\"Ud'Yn7@127.0.0.1:1080" << "Gf4\"Ud'Yn7";
    QTest::newRow("at sign") << "http://alice:Tc6@Xe9@127.0.0.1:3128" << "Tc6@Xe9";
}

// The pieces of a password (letters and digits between its other characters): none of
// them may be left in a text that was masked.
inline QStringList PasswordPieces(const QString &password)
{
    return password.split(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), Qt::SkipEmptyParts);
}

// The first piece of the password Text still holds, or "".
inline QString LeftoverPiece(const QString &text, const QString &password)
{
    for (const QString &piece : PasswordPieces(password))
        if (text.contains(piece))
            return piece;
    return QString();
}

} // namespace mvdtest
