#pragma once
#include "core/download/CommandLineItem.h"

#include <QString>
#include <QStringList>

// Small pieces the step builder's parts share.
namespace StepHelpers {

// The audio fetched for a conversion that keeps only the sound: the best audio stream,
// or the best stream of all where a site has no separate audio.
inline const QString kBestAudio = QStringLiteral("bestaudio/best");

QString WithTrailingSeparator(const QString &folder);

// An FFmpeg step after the download that may fail without failing it: the download then
// keeps its input. It starts with that input; the caller adds the rest.
TCommandLineItem OptionalFfmpegStep(const QString &input);

// Puts FFmpeg options in front of the step's output file.
void InsertBeforeOutput(TCommandLineItem &step, const QString &output, const QStringList &options);

void LogInvoked(const char *name);

// A literal part of an engine output template ("%" starts a field there).
QString TemplateLiteral(const QString &text);

} // namespace StepHelpers
