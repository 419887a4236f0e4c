#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A small INI document that keeps the file as it was: line order, comments, unknown
// sections and keys survive a load and save. Section and key names compare without
// regard to case; the first occurrence of a key wins. Values are taken verbatim (no
// quoting, no escaping, no trimming) so any text a user can type survives a round trip.
// A key that is set for the first time goes after the last key of its section; a new
// section goes at the end.
class TIniFile
{
public:
    // Reads UTF-8 text (a byte-order mark is skipped). A missing file gives an empty
    // document and returns false.
    bool LoadFromFile(const QString &path);
    void LoadFromText(const QString &text);
    QString ToText(const QString &lineEnd = QStringLiteral("\n")) const;

    std::optional<QString> Value(const QString &section, const QString &key) const;
    void SetValue(const QString &section, const QString &key, const QString &value);

    QStringList Sections() const;
    QStringList Keys(const QString &section) const;

private:
    struct TLine
    {
        enum TKind { Other, Section, Entry };
        TKind Kind = Other;
        QString Text; // the whole line for Other, the name for Section, the key for Entry
        QString Value;
    };
    // [begin, end) of the lines belonging to a section, the header excluded; begin -1 if absent.
    std::pair<int, int> SectionRange(const QString &section) const;

    QList<TLine> FLines;
};
