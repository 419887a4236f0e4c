#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

enum TLogType : uint8_t {
    ltInfo = 0,
    ltError = 1,
    ltWarning = 2,
};

struct TLogItem
{
    QDateTime Date;
    QString Msg;
    TLogType LogType = ltInfo;
};

using TLogItemList = QList<TLogItem>;
