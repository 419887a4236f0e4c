#pragma once
#include "core/update/UpdateData.h"

#include <QString>

// Reads the maker's update document. Any version text other than the program's own (an
// older one too) counts as a new version; there is no ordering of versions.
class TUpdateJsonParser
{
public:
    explicit TUpdateJsonParser(const QString &OwnVersion = QString());

    void Parse(const QString &JsonStr);

    bool NewVersion() const { return FNewVersion; }
    // Filled only when NewVersion is true.
    const TUpdateData &UpdateData() const { return FUpdateData; }

    // Drops every character up to and including the blank (controls and blanks) at both ends.
    static QString TrimBlanks(const QString &text);

private:
    QString FOwnVersion;
    bool FNewVersion = false;
    TUpdateData FUpdateData;
};
