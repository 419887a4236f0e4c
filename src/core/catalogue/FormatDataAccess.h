#pragma once
#include "core/video/InterfaceFormat.h"

#include <QString>

// Reader of the format catalogue: the active interface formats in preference order, each
// with the engine formats that realise it, and the operations that change that order.
//
// The interface formats, their AvailableFormats lists and the formats in them are shared
// with the videos that refer to them; LoadData only drops this object's references and
// builds new ones, so a video's list stays valid and unchanged.
class TFormatDataAccess
{
public:
    // No database access here.
    explicit TFormatDataAccess(const QString &DbFilePath);

    // (Re)reads the interface formats (read-only connection).
    void LoadData();
    // Swaps the rank of the entry at ListIndex with the next better rank.
    void MoveUp(int ListIndex);
    // Swaps the rank with the next worse one, as long as the rank is below MaxIndex.
    void MoveDown(int ListIndex, int MaxIndex);
    // Every active interface format's rank becomes its Id, in one transaction.
    void ResetOrder();

    // The moves change only the file; this list is what the last LoadData read.
    const TInterfaceFormatList &InterfaceFormats() const { return FInterfaceFormats; }
    // Message of the last failure; empty when LoadData ran cleanly.
    const QString &ErrorMsg() const { return FErrorMsg; }
    const QString &DbPath() const { return FDbPath; }

private:
    void Move(int ListIndex, int Step, int MaxIndex);

    TInterfaceFormatList FInterfaceFormats;
    QString FDbPath;
    QString FErrorMsg;
};
