#pragma once
#include "core/settings/Settings.h"

#include <QString>

class TAppCore;

// What the settings dialog does to the stored settings and to the catalogue order; the
// dialog shows the values and forwards its buttons here.
class TSettingsActions
{
public:
    explicit TSettingsActions(TAppCore &Core);

    // Reads settings.ini again and returns what it holds.
    const TSettings &Load();
    // Replaces the live settings and writes settings.ini. Throws, changing nothing, when
    // the output folder lies in one of the program's own folders (the message says so)
    // and when the file cannot be written.
    void Save(const TSettings &Settings);
    // Factory defaults for every user setting, written at once; the catalogue order goes
    // back to ascending Id and is read again. The web-service section is not a user
    // setting and keeps its values.
    void ResetToDefaults();

    // Moves the catalogue entry at ListIndex one place up / down, writes the order to the
    // catalogue at once and reads the catalogue again. Returns the position the dialog
    // should select afterwards, or -1 when nothing was moved (first / last entry, or an
    // invalid position).
    int MoveFormatUp(int ListIndex);
    int MoveFormatDown(int ListIndex);
    // Titles of the interface formats in catalogue order.
    QStringList FormatTexts() const;

    // Registers *.mrq for the current user with the running program.
    void AssociateProjectFiles();

    // Upper bound of the parallel download count: 4 x logical processors.
    static int MaxProcessCount();

private:
    TAppCore &FCore;
};
