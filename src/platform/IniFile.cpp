/*
 * Parses INI text into one ordered list of lines, each tagged as header, entry or other, and
 * builds the text again from that list. Lookups and edits work directly on the list: a section is
 * found by scanning for its header, and its keys are the entry lines up to the next header.
 * Entries above the first header belong to no section, so lookups miss them, yet they are still
 * written out.
 */
#include "platform/IniFile.h"

#include <QFile>

bool TIniFile::LoadFromFile(const QString &path)
{
    FLines.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = f.readAll();
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    LoadFromText(QString::fromUtf8(data));
    return true;
}

void TIniFile::LoadFromText(const QString &text)
{
    FLines.clear();
    // Text ending in a newline splits into one extra empty piece. It is dropped because ToText
    // ends every line itself: "a=1\n" stays one line, and empty text gives none.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        TLine l;
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
            l.Kind = TLine::Section;
            // The last bracket closes the name, so "[a]b]" names the section "a]b".
            l.Text = trimmed.mid(1, trimmed.lastIndexOf(QLatin1Char(']')) - 1).trimmed();
        } else if (!trimmed.startsWith(QLatin1Char(';')) && !trimmed.startsWith(QLatin1Char('#'))
                   && line.contains(QLatin1Char('='))) {
            // Only the first '=' separates: "url=x?a=b" gives the key "url" and the value "x?a=b".
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            l.Kind = TLine::Entry;
            l.Text = line.left(eq).trimmed();
            l.Value = line.mid(eq + 1);
            // A line such as "=text" has no key to look up, so it is kept whole as an ordinary
            // line.
            if (l.Text.isEmpty()) {
                l.Kind = TLine::Other;
                l.Text = line;
                l.Value.clear();
            }
        } else {
            l.Text = line;
        }
        FLines.append(l);
    }
}

QString TIniFile::ToText(const QString &lineEnd) const
{
    QString out;
    for (const TLine &l : FLines) {
        switch (l.Kind) {
        case TLine::Other: out += l.Text; break;
        case TLine::Section: out += QLatin1Char('[') + l.Text + QLatin1Char(']'); break;
        case TLine::Entry: out += l.Text + QLatin1Char('=') + l.Value; break;
        }
        out += lineEnd;
    }
    return out;
}

std::pair<int, int> TIniFile::SectionRange(const QString &section) const
{
    for (int i = 0; i < FLines.size(); ++i) {
        if (FLines[i].Kind == TLine::Section && FLines[i].Text.compare(section, Qt::CaseInsensitive) == 0) {
            int end = i + 1;
            while (end < FLines.size() && FLines[end].Kind != TLine::Section)
                ++end;
            // A header directly followed by another gives begin == end, an empty section, unlike
            // the -1 of an absent one.
            return {i + 1, end};
        }
    }
    return {-1, -1};
}

std::optional<QString> TIniFile::Value(const QString &section, const QString &key) const
{
    const auto [begin, end] = SectionRange(section);
    for (int i = begin; begin >= 0 && i < end; ++i) {
        if (FLines[i].Kind == TLine::Entry && FLines[i].Text.compare(key, Qt::CaseInsensitive) == 0)
            return FLines[i].Value;
    }
    return std::nullopt;
}

void TIniFile::SetValue(const QString &section, const QString &key, const QString &value)
{
    const auto [begin, end] = SectionRange(section);
    TLine entry;
    entry.Kind = TLine::Entry;
    entry.Text = key;
    entry.Value = value;
    if (begin < 0) {
        // A blank line sets the new section apart, unless the document is empty or already ends in
        // one.
        if (!FLines.isEmpty() && !(FLines.last().Kind == TLine::Other && FLines.last().Text.trimmed().isEmpty()))
            FLines.append(TLine{});
        TLine header;
        header.Kind = TLine::Section;
        header.Text = section;
        FLines.append(header);
        FLines.append(entry);
        return;
    }
    // With the header at 0, entries at 1 and 2 and a blank line at 3, the new key is inserted at
    // 3, above the blank. Without entries it lands right under the header.
    int insertAt = begin;
    for (int i = begin; i < end; ++i) {
        if (FLines[i].Kind == TLine::Entry) {
            if (FLines[i].Text.compare(key, Qt::CaseInsensitive) == 0) {
                FLines[i].Value = value;
                return;
            }
            insertAt = i + 1;
        }
    }
    FLines.insert(insertAt, entry);
}

QStringList TIniFile::Sections() const
{
    QStringList out;
    for (const TLine &l : FLines) {
        if (l.Kind == TLine::Section)
            out.append(l.Text);
    }
    return out;
}

// Repeated keys are listed each time they occur, though Value reads only the first.
QStringList TIniFile::Keys(const QString &section) const
{
    QStringList out;
    const auto [begin, end] = SectionRange(section);
    for (int i = begin; begin >= 0 && i < end; ++i) {
        if (FLines[i].Kind == TLine::Entry)
            out.append(FLines[i].Text);
    }
    return out;
}
