/*
 * Keeps a list of whole numbers in a text file, one per line. Load parses the file leniently, Save
 * writes the full list again, and Exchange swaps two entries and saves at once. Failures are
 * reported through the return value and FErrorMsg.
 */
#include "core/catalogue/PreferedFormatManager.h"

#include "core/log/FileLogger.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

TPreferedFormatManager::TPreferedFormatManager(const QString &DataFilePath) : FDataFilePath(DataFilePath) {}

// A missing file is not an error: it is created from the current list, and the result is then that
// of Save.
bool TPreferedFormatManager::Load()
{
    FErrorMsg.clear();
    QFile file(FDataFilePath);
    if (!file.exists())
        return Save();
    if (!file.open(QIODevice::ReadOnly)) {
        FErrorMsg = file.errorString() + QStringLiteral(": ") + FDataFilePath;
        Log(QStringLiteral("TPreferedFormatManager.Load ") + FErrorMsg, QStringLiteral("Error"));
        return false;
    }
    const QByteArray data = file.readAll();
    // A byte-order mark decides the encoding (and is dropped); without one it is UTF-8.
    const auto encoding = QStringConverter::encodingForData(data);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    const QString text = decoder(data);

    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        bool ok = false;
        // Spaces around a number are ignored, so " 12 " gives 12; blank lines and other text fail
        // the conversion and are skipped.
        const int value = QStringView(text).sliced(start, end - start).trimmed().toInt(&ok);
        if (ok)
            FIndexes.append(value);
        // CR LF is one line end; a lone CR or LF is one too.
        if (end < text.size() && text.at(end) == QLatin1Char('\r') && end + 1 < text.size()
            && text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        // For a last line without a line end this goes past the text and ends the loop.
        start = end + 1;
    }
    return true;
}

bool TPreferedFormatManager::Save()
{
    FErrorMsg.clear();
    QByteArray data;
    for (const int32_t value : std::as_const(FIndexes)) {
        data += QByteArray::number(value);
        data += "\r\n";
    }
    // QSaveFile writes to a temporary file and replaces the real one in commit, so a failed save
    // leaves the previous file intact.
    QSaveFile file(FDataFilePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        FErrorMsg = file.errorString() + QStringLiteral(": ") + FDataFilePath;
        file.cancelWriting();
        Log(QStringLiteral("TPreferedFormatManager.Save ") + FErrorMsg, QStringLiteral("Error"));
        return false;
    }
    return true;
}

// Both positions are checked before the swap, so a refused call changes neither list nor file.
bool TPreferedFormatManager::Exchange(int Index1, int Index2)
{
    if (Index1 < 0 || Index2 < 0 || Index1 >= FIndexes.size() || Index2 >= FIndexes.size()) {
        FErrorMsg = QStringLiteral("List index out of bounds");
        return false;
    }
    FIndexes.swapItemsAt(Index1, Index2);
    return Save();
}
