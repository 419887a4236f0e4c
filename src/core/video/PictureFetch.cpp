#include "core/video/PictureFetch.h"

#include "core/log/FileLogger.h"
#include "core/util/Downloader.h"
#include "core/util/Methods.h"
#include "core/video/ImageResizer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <memory>
#include <thread>

namespace {

const QString kInfo = QStringLiteral("Info");

qint64 Now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A transfer on a thread of its own. Whoever holds it may go at any time (the task is
// dropped with its job): the transfer is stopped and the thread joined first.
struct TTransfer
{
    TDownloader Downloader;
    std::thread Thread;
    std::atomic<bool> Done{false};
    QString ErrorMsg;

    ~TTransfer()
    {
        Downloader.Stop();
        if (Thread.joinable())
            Thread.join(); // a stopped transfer ends within a few tens of milliseconds
    }
};

} // namespace

TPictureFetch::TPictureFetch(QString TempDir, QString ConverterPath)
    : FTempDir(std::move(TempDir)), FConverterPath(std::move(ConverterPath))
{
}

void TPictureFetch::SetFolders(const QString &TempDir, const QString &ConverterPath)
{
    FTempDir = TempDir;
    FConverterPath = ConverterPath;
}

QString TPictureFetch::BrowserUserAgent()
{
    return QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                          "Chrome/106.0.0.0 Safari/537.36");
}

QStringList TPictureFetch::Candidates(const QString &Thumbnail)
{
    const QString first = Thumbnail.trimmed();
    if (first.isEmpty())
        return {};
    QString second = StripUrlQuery(first);
    second.replace(QStringLiteral("maxresdefault"), QStringLiteral("mqdefault"), Qt::CaseSensitive);
    return QStringList{first, second};
}

void TPictureFetch::Remember(const QString &Address, const QString &Path)
{
    if (FPictures.size() >= MaxCachedPictures)
        FPictures.clear();
    FPictures.insert(Address, Path);
}

TTask<QString> TPictureFetch::Download(QString Url, QString FilePath, qint64 Deadline)
{
    if (FFetcher) {
        QString error;
        FFetcher(Url, BrowserUserAgent(), FilePath, error);
        co_return error;
    }
    co_return co_await FetchFile(Url, FilePath, int(std::max<qint64>(1, Deadline - Now())), FAbortFlag);
}

TTask<QString> TPictureFetch::FetchFile(QString Url, QString FilePath, int DeadlineMs, const std::atomic<bool> *Abort)
{
    const qint64 deadline = Now() + std::max(1, DeadlineMs);
    auto transfer = std::make_unique<TTransfer>();
    TTransfer *t = transfer.get();
    t->Downloader.SetMaxBytes(MaxBytes);
    // Each attempt gets what is left of the one deadline.
    t->Downloader.SetTimeLimitMs(std::max(1, DeadlineMs));
    t->Downloader.SetAbortFlag(Abort);
    try {
        t->Thread = std::thread([t, Url, FilePath] {
            t->Downloader.DownloadToFile(Url, BrowserUserAgent(), FilePath, t->ErrorMsg);
            t->Done = true;
        });
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
    const auto running = [t, deadline] {
        if (!t->Done && Now() >= deadline)
            t->Downloader.Stop(); // the whole time is up, whatever attempt this is
        return !t->Done.load();
    };
    co_await TSuspendWhile(running, Abort, 20);
    const bool ended = t->Done.load();
    QString error = ended ? t->ErrorMsg : QStringLiteral("Aborted");
    const bool tooLarge = t->Downloader.TooLarge();
    transfer.reset(); // stops and joins a transfer the abort left running
    if (tooLarge)
        error = QStringLiteral("The picture is larger than %1 MB").arg(MaxBytes / (1024 * 1024));
    else if (!error.isEmpty() && Now() >= deadline)
        error = QStringLiteral("The picture took longer than %1 s (%2)").arg(DeadlineMs / 1000).arg(error);
    if (!error.isEmpty())
        QFile::remove(FilePath);
    co_return error;
}

TTask<bool> TPictureFetch::Convert(QString WebpPath, qint64 Deadline)
{
    if (FConverterPath.isEmpty())
        co_return false;
    auto proc = std::make_unique<QProcess>();
    proc->setProgram(FConverterPath);
    proc->setArguments(QStringList{WebpPath}); // one argument, never re-split
    proc->setStandardOutputFile(QProcess::nullDevice());
    proc->setStandardErrorFile(QProcess::nullDevice());
    proc->start();
    QProcess *p = proc.get();
    // A converter that hangs costs the picture's deadline, a few seconds at the least.
    const qint64 until = std::max(Deadline, Now() + 5000);
    const auto running = [p, until] { return p->state() != QProcess::NotRunning && Now() < until; };
    co_await TSuspendWhile(running, FAbortFlag, 20);
    if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(2000);
        co_return false;
    }
    co_return p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
}

TTask<QString> TPictureFetch::Fetch(QStringList Links)
{
    if (Links.isEmpty())
        co_return QString();
    const QString key = Links.first();
    // Another video asking for the same picture at the same time waits for its answer.
    const auto sameRunning = [this, &key] { return FInFlight.contains(key); };
    const auto known = [this, &key] {
        const auto it = FPictures.constFind(key);
        return it != FPictures.cend() && (it->isEmpty() || QFileInfo::exists(*it));
    };
    ++FWaiting;
    if (FInFlight.contains(key))
        co_await TSuspendWhile(sameRunning, FAbortFlag, 20);
    if (known()) {
        --FWaiting;
        co_return FPictures.value(key);
    }
    FInFlight.insert(key);
    const auto full = [this] { return FRunning >= MaxParallel; };
    co_await TSuspendWhile(full, FAbortFlag, 20);
    --FWaiting;
    ++FRunning;
    struct TDone
    {
        TPictureFetch *Self;
        QString Key;
        ~TDone()
        {
            --Self->FRunning;
            Self->FInFlight.remove(Key);
        }
    } done{this, key};

    Log(QStringLiteral("Fetching the picture ") + key, kInfo);
    const qint64 deadline = Now() + FDeadlineMs;
    const QString dir = QDir(FTempDir).absolutePath();
    for (const QString &candidate : std::as_const(Links)) {
        if (Aborted() || Now() >= deadline)
            break;
        const bool webp = StripUrlQuery(candidate).endsWith(QLatin1String(".webp"), Qt::CaseSensitive);
        const QString base = dir + QLatin1Char('/') + NewGuidString();
        const QString fetched = base + (webp ? QStringLiteral(".webp") : QStringLiteral(".jpeg"));
        // Signed picture addresses answer only with their query: the address goes as it is.
        const QString error = co_await Download(candidate, fetched, deadline);
        if (Aborted()) {
            QFile::remove(fetched);
            co_return QString(); // not remembered: another time it may come
        }
        if (!error.isEmpty() || !QFileInfo::exists(fetched)) {
            Log(QStringLiteral("Cannot download ") + candidate + QLatin1Char(' ') + error, QStringLiteral("Error"));
            QFile::remove(fetched);
            continue;
        }
        QString jpeg = fetched;
        if (webp) {
            const bool converted = co_await Convert(fetched, deadline);
            QFile::remove(fetched);
            jpeg = base + QStringLiteral(".jpeg");
            if (!converted || !QFileInfo::exists(jpeg)) {
                QFile::remove(jpeg);
                continue;
            }
        }
        TImageResizer::Resize(jpeg, RowWidth);
        Remember(key, jpeg);
        co_return jpeg;
    }
    // An address that gives no picture is not asked again for every video that names it.
    if (!Aborted())
        Remember(key, QString());
    co_return QString();
}
