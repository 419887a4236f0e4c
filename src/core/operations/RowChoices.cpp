#include "core/operations/RowChoices.h"
#include "core/video/SubtitleChoices.h"

#include "core/app/AppCore.h"
#include "core/operations/AppOperations.h"
#include "core/video/AudioLanguages.h"
#include "core/video/TimeRange.h"
#include <QCoreApplication>

namespace {

// The part of the video and its audio language; the reason when they do not fit it.
QString ApplyMediaChoices(const TRowChoices &Choices, TVideoInfo &Video)
{
    if (!Choices.Range.isEmpty()) {
        TTimeRange range;
        QString problem;
        if (!TimeRange::Parse(Choices.Range, range, problem))
            return problem;
        problem = TimeRange::Problem(range, Video.Duration);
        if (!problem.isEmpty())
            return problem;
        Video.Media.Range = range;
    }
    if (!Choices.AudioLanguage.isEmpty()) {
        const QStringList languages = AudioLanguages::LanguagesOf(Video.AudioTracks);
        const QString wanted = AudioLanguages::Primary(Choices.AudioLanguage);
        // A video whose audio says no language has nothing to choose from.
        if (!languages.isEmpty() && !languages.contains(wanted))
            return QCoreApplication::translate("TRowChoices", "no audio in \"%1\" (the video has %2)").arg(Choices.AudioLanguage, languages.join(QStringLiteral(", ")));
        if (languages.size() > 1)
            Video.Media.AudioLanguage = wanted;
    }
    return QString();
}

} // namespace

QString ApplyRowChoices(TAppCore &Core, TAppOperations &Ops, int Row, const TRowChoices &Choices)
{
    if (Row < 0 || Row >= Core.Rows.Count())
        return QCoreApplication::translate("TRowChoices", "no such row");
    TVideoItem &item = *Core.Rows.At(Row);
    const TVideoInfoPtr video = item.Video();
    QString problem;
    if (!Choices.Format.isEmpty()) {
        int found = -1;
        for (int k = 0; k < item.InterfaceFormats.size() && found < 0; ++k) {
            const TInterfaceFormatPtr &f = item.InterfaceFormats.at(k);
            if (QString::number(f->Index()) == Choices.Format
                || f->Text().compare(Choices.Format, Qt::CaseInsensitive) == 0)
                found = k;
        }
        if (found < 0) {
            problem = QCoreApplication::translate("TRowChoices", "format \"%1\" is not available").arg(Choices.Format);
        } else {
            item.SelectedFormatIndex = found;
            Ops.Downloads->UpdateSelectedFormat(Row, found);
            Ops.Project->UpdateUIItemEncodingTemplates(Row);
        }
    }
    if (problem.isEmpty() && !Choices.Subtitle.isEmpty()) {
        // "en,de": the first is the row's subtitle, the others are embedded beside it.
        QStringList codes;
        for (const QString &part : Choices.Subtitle.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!part.trimmed().isEmpty())
                codes << part.trimmed();
        QList<int> found;
        for (const QString &code : std::as_const(codes)) {
            int at = -1;
            for (int k = 0; k < item.Subtitles.size() && at < 0; ++k)
                if (!item.Subtitles.at(k).Code.isEmpty()
                    && item.Subtitles.at(k).Code.compare(code, Qt::CaseInsensitive) == 0)
                    at = k;
            // A machine translation the site offers on request joins the row's list.
            if (at < 0 && video && SubtitleChoices::AdoptTranslation(video->Subtitles, video->TranslatedCaptions, code) >= 0) {
                item.Subtitles = video->Subtitles;
                for (int k = 0; k < item.Subtitles.size() && at < 0; ++k)
                    if (item.Subtitles.at(k).Code.compare(code, Qt::CaseInsensitive) == 0)
                        at = k;
            }
            if (at < 0) {
                problem = QCoreApplication::translate("TRowChoices", "no subtitles in \"%1\"").arg(code);
                break;
            }
            if (!found.contains(at))
                found << at;
        }
        if (problem.isEmpty() && found.isEmpty())
            problem = QCoreApplication::translate("TRowChoices", "no subtitles in \"%1\"").arg(Choices.Subtitle);
        if (!problem.isEmpty())
            ;
        else if (!Ops.Downloads->EnableSubtitleList(Row))
            problem = QCoreApplication::translate("TRowChoices", "the chosen format is audio only and cannot carry subtitles");
        else {
            item.SelectedSubtitleIndex = found.first();
            Ops.Downloads->UpdateSelectedSubtitle(Row, found.first());
            if (video) {
                video->Media.MoreSubtitles.clear();
                for (int k = 1; k < found.size(); ++k)
                    video->Media.MoreSubtitles << item.Subtitles.at(found.at(k)).Code;
            }
        }
    }
    if (problem.isEmpty() && !Choices.Convert.isEmpty()) {
        int found = -1;
        for (int k = 0; k < item.EncodingTemplates.size() && found < 0; ++k)
            if (item.EncodingTemplates.at(k).Title.compare(Choices.Convert, Qt::CaseInsensitive) == 0)
                found = k;
        if (found < 0)
            problem = QCoreApplication::translate("TRowChoices", "conversion \"%1\" does not fit the chosen format").arg(Choices.Convert);
        else
            Ops.Downloads->UpdateSelectedEncoding(Row, found);
    }
    if (problem.isEmpty() && video)
        problem = ApplyMediaChoices(Choices, *video);
    return problem;
}
