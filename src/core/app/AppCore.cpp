#include "app/AppCore.h"

#include "utils/Logger.h"

#include <QCoreApplication>

TAppCore::TAppCore(const QString &exeFolder, QObject *parent)
    : QObject(parent), FExeFolder(exeFolder)
{
    if (FExeFolder.isEmpty())
        FExeFolder = QCoreApplication::applicationDirPath();
}

TAppCore::~TAppCore() = default;

void TAppCore::SetView(IAppView *view)
{
    FView = view ? view : &FNullView;
}

void TAppCore::AddToLog(const QString &msg, TLogType logType)
{
    TLogItem item{QDateTime::currentDateTime(), msg, logType};
    FLogs.append(item);
    Log(msg, QStringLiteral("Info"));
    Q_EMIT LogAdded(item);
}
