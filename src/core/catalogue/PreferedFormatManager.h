#pragma once
#include <QList>
#include <QString>

#include <cstdint>

// Keeper of "pref.dat": a list of interface-format ids in order of preference, one
// decimal number per line.
class TPreferedFormatManager
{
public:
    // No file access here.
    explicit TPreferedFormatManager(const QString &DataFilePath);

    // Appends the numbers of the file to the list; a missing file is created empty.
    // Returns false (reason in ErrorMsg) when the file cannot be read or created.
    bool Load();
    // Replaces the file with the list (UTF-8, CR LF after every number). The old file
    // stays intact when writing fails.
    bool Save();
    // Swaps two entries and saves. Positions outside the list change nothing.
    bool Exchange(int Index1, int Index2);

    const QList<int32_t> &Indexes() const { return FIndexes; }
    const QString &DataFilePath() const { return FDataFilePath; }
    // Message of the last failure; empty after a successful operation.
    const QString &ErrorMsg() const { return FErrorMsg; }

private:
    QList<int32_t> FIndexes;
    QString FDataFilePath;
    QString FErrorMsg;
};
