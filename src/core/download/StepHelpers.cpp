#include "core/download/StepHelpers.h"

#include "core/log/FileLogger.h"

namespace StepHelpers {

QString WithTrailingSeparator(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// An FFmpeg step after the download that may fail without failing it: the download then
// keeps its input. It starts with that input; the caller adds the rest.
TCommandLineItem OptionalFfmpegStep(const QString &input)
{
    TCommandLineItem step;
    step.Reset();
    step.Backend = bkffmpeg;
    step.Optional = true;
    step.FallbackResult = input;
    step.Args << QStringLiteral("-y") << QStringLiteral("-hide_banner") << QStringLiteral("-i") << input;
    return step;
}

// Puts FFmpeg options in front of the step's output file.
void InsertBeforeOutput(TCommandLineItem &step, const QString &output, const QStringList &options)
{
    const qsizetype at = step.Args.lastIndexOf(output);
    if (options.isEmpty() || at <= 0)
        return;
    for (qsizetype i = 0; i < options.size(); ++i)
        step.Args.insert(at + i, options.at(i));
}

void LogInvoked(const char *name)
{
    Log(QLatin1String(name) + QStringLiteral(" invoked."), QStringLiteral("Info"));
}

// A literal part of an engine output template ("%" starts a field there).
QString TemplateLiteral(const QString &text)
{
    QString t = text;
    return t.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

} // namespace StepHelpers
