/*
 * Builds one selector string whose alternatives, separated by slashes, run from the exact codes of
 * the chosen format to ever looser descriptions. The first format in the list decides the branch:
 * audio and 3GP return early with short fallbacks, and the rest go on to the height and container
 * rules. The order of appending is the order of preference, so moving a line changes what gets
 * downloaded.
 */
#include "core/download/FormatSelector.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Codes the engine reads as a plain format id; anything else never enters the selector.
bool IsPlainCode(const QString &Code)
{
    // The first character cannot be a dash or a dot, and selector signs such as "+", "/" and "["
    // are refused throughout, so a code cannot change the structure of the selector.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
    return plain.match(Code).hasMatch();
}

} // namespace

int FormatHeight(const QString &Title)
{
    // The digits must not follow another digit, and no letter or digit may follow the "p": "720p
    // MP4" gives 720, while "1080p60" gives 0.
    static const QRegularExpression height(QStringLiteral("(?<![0-9])([0-9]{3,4})p\\b"));
    const QRegularExpressionMatch m = height.match(Title);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString FormatSelector(const TInterfaceFormat &Chosen)
{
    QStringList alternatives;
    const TFormatList &formats = *Chosen.AvailableFormats();
    // An empty list leaves this null; the flags below are then false and the selector consists of
    // the MP4 rules alone.
    const TFormatPtr first = formats.isEmpty() ? TFormatPtr() : formats.first();
    const bool webm = first && first->TempOutputFormat == tofWebm;
    const bool audio = first && first->FileType == ftAudio;
    const QString audioCode = webm ? QStringLiteral("251") : QStringLiteral("140");
    for (const TFormatPtr &f : formats) {
        if (!f || !IsPlainCode(f->FormatCode))
            continue;
        if (f->FileType == ftVideoOnly) {
            // A missing or unusable audio code is replaced by the default for the container, so
            // video code 137 without one becomes "137+140" in a list that is not WebM.
            const QString joined = f->AudioFormatCode.isEmpty() || !IsPlainCode(f->AudioFormatCode) ? audioCode
                                                                                                    : f->AudioFormatCode;
            alternatives << f->FormatCode + QLatin1Char('+') + joined;
        } else {
            alternatives << f->FormatCode;
        }
    }

    if (audio) {
        const QString ext = first->TempOutputFormat == tofM4a ? QStringLiteral("m4a") : QStringLiteral("webm");
        alternatives << QStringLiteral("ba[ext=%1]").arg(ext) << QStringLiteral("ba") << QStringLiteral("b");
        return alternatives.join(QLatin1Char('/'));
    }
    if (first && first->TempOutputFormat == tof3gp) {
        alternatives << QStringLiteral("b[ext=3gp]") << QStringLiteral("w");
        return alternatives.join(QLatin1Char('/'));
    }

    // The same picture by its properties: no larger than asked, in the asked container
    // first, then in any.
    const int height = FormatHeight(Chosen.Text());
    // A height of 0 gives an empty limit, which drops the filter from the patterns below and makes
    // the last group needless, as it would only repeat them.
    const QString limit = height > 0 ? QStringLiteral("[height<=%1]").arg(height) : QString();
    const QString ext = webm ? QStringLiteral("webm") : QStringLiteral("mp4");
    const QString audioExt = webm ? QStringLiteral("webm") : QStringLiteral("m4a");
    // For a 720p MP4 the first of these reads "bv*[height<=720][ext=mp4]+ba[ext=m4a]". Within each
    // container choice, separate streams come before a single file with both picture and sound.
    alternatives << QStringLiteral("bv*%1[ext=%2]+ba[ext=%3]").arg(limit, ext, audioExt)
                 << QStringLiteral("b%1[ext=%2]").arg(limit, ext) << QStringLiteral("bv*%1+ba").arg(limit)
                 << QStringLiteral("b%1").arg(limit);
    // Nothing as small as asked (or the heights are not known): the best there is, in the
    // asked container first.
    if (!limit.isEmpty())
        alternatives << QStringLiteral("bv*[ext=%1]+ba[ext=%2]").arg(ext, audioExt) << QStringLiteral("b[ext=%1]").arg(ext)
                     << QStringLiteral("bv*+ba") << QStringLiteral("b");
    return alternatives.join(QLatin1Char('/'));
}
