#pragma once
// Helpers of the window tests: answering message boxes and a scripted stand-in engine.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "core/app/AppCore.h"
#include "core/settings/Settings.h"

#include <QtTest>

#include <memory>

namespace guitest {

// Ends a test's window together with the list it kept, so that the next window starts
// empty: a window dropped without closing keeps its list, as after a crash.
template <typename Windows> inline void DropWindow(std::unique_ptr<Windows> &w)
{
    const QString kept = w && w->Main ? w->Main->SessionFile() : QString();
    w.reset();
    if (!kept.isEmpty())
        QFile::remove(kept);
}

// Closes a window that may end by itself a moment later (its downloads stopped, its kept
// list written): true once it has closed.
inline bool CloseWindow(QWidget &w, int timeoutMs = 20000)
{
    return w.close() || QTest::qWaitFor([&w] { return !w.isVisible(); }, timeoutMs);
}

// The window's operations run as jobs: waits until every one of them has ended.
inline bool WaitIdle(const TAppCore &core, int timeoutMs = 120000)
{
    return QTest::qWaitFor([&core] { return core.BusyCount() == 0; }, timeoutMs);
}

// Answers every message box that comes up with the given button and remembers what
// each box said ("<title>|<text>").
class TBoxAnswerer : public QObject
{
public:
    explicit TBoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Yes) : FAnswer(answer)
    {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Poll(); });
        FTimer.start();
    }
    void SetAnswer(QMessageBox::StandardButton answer) { FAnswer = answer; }
    QStringList Seen;
    QList<Qt::TextFormat> Formats; // of each box seen

private:
    void Poll()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible() || FHandled.contains(box))
                continue;
            FHandled.append(box);
            Seen.append(box->windowTitle() + QLatin1Char('|') + box->text());
            Formats.append(box->textFormat());
            QAbstractButton *button = box->button(FAnswer);
            if (!button)
                button = box->buttons().value(0);
            if (button)
                button->click();
        }
    }
    QTimer FTimer;
    QMessageBox::StandardButton FAnswer;
    QList<QPointer<QMessageBox>> FHandled;
};

// The engine's document of a one-minute video with three catalogue formats and English
// and German subtitles, under the given title.
inline QByteArray InfoJson(const QString &title)
{
    const QString json = QStringLiteral("{\"id\":\"abc\",\"fulltitle\":\"%1\",\"duration\":65,"
                                        "\"formats\":[{\"format_id\":\"18\",\"ext\":\"mp4\"},"
                                        "{\"format_id\":\"22\",\"ext\":\"mp4\"},{\"format_id\":\"140\",\"ext\":\"m4a\"}],"
                                        "\"subtitles\":{\"en\":[{\"ext\":\"vtt\",\"url\":\"http://127.0.0.1:9/en.vtt\"}],"
                                        "\"de\":[{\"ext\":\"vtt\",\"url\":\"http://127.0.0.1:9/de.vtt\"}]}}");
    return json.arg(title).toUtf8();
}

// Writes an engine stand-in into dir: "-j" prints info.json (after "infodelay" seconds),
// a download prints progress lines (waiting "delay" seconds between them) and writes
// the file named after "-o". While a file "fail" exists, a download prints its text as
// the engine's error line and fails.
inline QString WriteFakeEngine(const QString &dir, const QByteArray &infoJson)
{
    QFile json(QDir(dir).filePath(QStringLiteral("info.json")));
    json.open(QIODevice::WriteOnly);
    json.write(infoJson);
    json.close();
    const QString path = QDir(dir).filePath(QStringLiteral("fake-engine"));
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write(R"SH(#!/bin/sh
dir=$(dirname "$0")
for a in "$@"; do
  if [ "$a" = "-j" ]; then
    sleep "$(cat "$dir/infodelay" 2>/dev/null || echo 0)"
    cat "$dir/info.json"
    exit 0
  fi
  if [ "$a" = "--version" ]; then echo 2023.03.04; exit 0; fi
done
out=""; prev=""
for a in "$@"; do
  if [ "$prev" = "-o" ]; then out="$a"; fi
  prev="$a"
done
delay=$(cat "$dir/delay" 2>/dev/null || echo 0)
echo "[youtube] abc: Downloading webpage"
if [ -f "$dir/fail" ]; then
  echo "[download]  10.0% of 1.00MiB at 512.00KiB/s ETA 00:01"
  cat "$dir/fail" >&2
  exit 1
fi
echo "[download] Destination: $out"
for p in 10.0 40.0 70.0; do
  echo "[download]  $p% of 1.00MiB at 512.00KiB/s ETA 00:01"
  sleep "$delay"
done
printf 'media' > "$out"
echo "[download] 100% of 1.00MiB at 512.00KiB/s ETA 00:00"
exit 0
)SH");
    script.close();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// The offscreen platform warns about every raise(); those lines only hide real output.
inline void QuietOffscreenWarnings()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &msg) {
        if (type == QtWarningMsg && msg.startsWith(QLatin1String("This plugin does not support")))
            return;
        if (previous)
            previous(type, context, msg);
    });
}

inline void WriteText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
}

// Web services of a test run: every address empty, so nothing leaves 127.0.0.1.
inline TServiceSettings NoWebServices()
{
    TServiceSettings services;
    services.YtDlpLatestUrl.clear();
    services.YtDlpDownloadUrl.clear();
    services.YtDlpChecksumUrl.clear();
    services.YoutubeDlLatestUrl.clear();
    services.YoutubeDlDownloadUrl.clear();
    services.YoutubeDlChecksumUrl.clear();
    services.YtDlpNightlyLatestUrl.clear();
    services.YtDlpNightlyDownloadUrl.clear();
    services.YtDlpNightlyChecksumUrl.clear();
    services.JsRuntimeLatestUrl.clear();
    services.JsRuntimeDownloadUrl.clear();
    services.JsRuntimeChecksumUrl.clear();
    return services;
}

} // namespace guitest
