#pragma once
#include <QString>
#include <QThread>

#include <atomic>

// Packs the log files ("*.nxlog" directly in the app-data folder) and the saved engine
// outputs ("*.txt" directly in the engine output folder) into a new ZIP file in the
// temporary folder. Single use: construct, Start, poll IsRunning, read TempZipFilePath.
class TLogPackageThread : public QThread
{
public:
    // TempFolder: where the archive goes; empty = the system's temporary folder.
    TLogPackageThread(const QString &AppDataFolderPath, const QString &BackendOutputFolderPath,
                      const QString &TempFolder = QString());
    ~TLogPackageThread() override;

    void Start() { start(); }
    void Execute();

    bool IsRunning() const { return FIsRunning; }
    // The archive written ("tmpXXXXXX.tmp"); empty when none could be created.
    QString TempZipFilePath() const { return FTempZipFilePath; }
    // Why packing stopped early; empty when every file went in.
    QString ErrorMsg() const { return FErrorMsg; }

protected:
    void run() override { Execute(); }

private:
    QString FAppDataFolderPath;
    QString FBackendOutputFolderPath;
    QString FTempFolder;
    QString FTempZipFilePath;
    QString FErrorMsg;
    std::atomic<bool> FIsRunning{true};
};
