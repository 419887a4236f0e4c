#include "core/feedback/LogPackageThread.h"

#include "core/log/FileLogger.h"
#include "core/util/ZipLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>


#include <list>

namespace {

QStringList TopLevelFiles(const QString &folder, const QString &pattern)
{
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    QStringList result;
    const QFileInfoList entries = dir.entryInfoList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &fi : entries)
        result << fi.absoluteFilePath();
    return result;
}

// libzip writes no file for an archive without entries; an empty ZIP is just the end record.
bool WriteEmptyZip(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray eocd("PK\x05\x06", 4);
    eocd.append(QByteArray(18, '\0'));
    return f.write(eocd) == eocd.size();
}

} // namespace

TLogPackageThread::TLogPackageThread(const QString &AppDataFolderPath, const QString &BackendOutputFolderPath,
                                     const QString &TempFolder)
    : FAppDataFolderPath(AppDataFolderPath), FBackendOutputFolderPath(BackendOutputFolderPath),
      FTempFolder(TempFolder.isEmpty() ? QDir::tempPath() : TempFolder)
{
}

TLogPackageThread::~TLogPackageThread()
{
    wait();
}

void TLogPackageThread::Execute()
{
    FIsRunning = true;
    zip_t *archive = nullptr;
    try {
        const QStringList files = TopLevelFiles(FAppDataFolderPath, QStringLiteral("*.nxlog")) +
                                  TopLevelFiles(FBackendOutputFolderPath, QStringLiteral("*.txt"));

        // A new name of our own (created readable by the user only); the archive replaces its content.
        QTemporaryFile temp(FTempFolder + QStringLiteral("/tmpXXXXXX.tmp"));
        temp.setAutoRemove(false);
        if (!temp.open())
            throw std::runtime_error("cannot create a temporary file: " + temp.errorString().toStdString());
        FTempZipFilePath = temp.fileName();
        temp.close();

        int zipError = 0;
        archive = Zip().open(QFile::encodeName(FTempZipFilePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zipError);
        if (!archive)
            throw std::runtime_error("cannot open the archive (libzip error " + std::to_string(zipError) + ")");

        // libzip reads the buffers when the archive is closed; they live until then.
        std::list<QByteArray> contents;
        int added = 0;
        for (const QString &path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                // A file we cannot read ends the packing; what is in goes out.
                FErrorMsg = QCoreApplication::translate("TLogPackageThread", "Cannot read \"%1\": %2").arg(path, file.errorString());
                Log(QStringLiteral("TLogPackageThread.Execute ") + FErrorMsg, QStringLiteral("Error"));
                break;
            }
            QByteArray bytes = file.readAll();
            // Files written by an older version may still hold a proxy password.
            const QString text = QString::fromUtf8(bytes);
            const QString masked = MaskSecrets(text);
            if (masked != text)
                bytes = masked.toUtf8();
            contents.push_back(bytes);
            const QByteArray &data = contents.back();
            zip_source_t *source = Zip().source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
            if (!source)
                throw std::runtime_error(Zip().strerror(archive));
            const QByteArray name = QFileInfo(path).fileName().toUtf8();
            const zip_int64_t index = Zip().file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0) {
                Zip().source_free(source);
                throw std::runtime_error(Zip().strerror(archive));
            }
            Zip().set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
            ++added;
        }
        const int closed = Zip().close(archive);
        if (closed != 0) {
            const std::string why = Zip().strerror(archive);
            Zip().discard(archive);
            archive = nullptr;
            throw std::runtime_error("cannot write the archive: " + why);
        }
        archive = nullptr;
        if (added == 0 && !WriteEmptyZip(FTempZipFilePath))
            throw std::runtime_error("cannot write the empty archive");
    } catch (const std::exception &e) {
        if (archive)
            Zip().discard(archive);
        if (FErrorMsg.isEmpty())
            FErrorMsg = QString::fromUtf8(e.what());
        LogException(QStringLiteral("TLogPackageThread.Execute"), e);
    }
    FIsRunning = false;
}
