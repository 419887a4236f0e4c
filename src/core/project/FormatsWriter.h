#pragma once
#include "core/project/ProjectSchema.h"
#include "core/video/VideoInfo.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

// Writes the formats of a list's videos once: videos of one list mostly carry the same
// interface formats, and the formats are the bulk of a video's document. A video's document is written with a placeholder where its formats go,
// and the formats' text, written once for equal formats, takes the placeholder's place.
class TFormatsWriter
{
public:
    QByteArray VideoLine(const TVideoInfo &v, const std::optional<int> &selectedEncodingId, bool done)
    {
        if (!SameAsLast(v)) {
            FLastText = QJsonDocument(ProjectSchema::InterfaceFormatsToJson(v)).toJson(QJsonDocument::Compact);
            // The rows hold these alive until the writing ends.
            FLast = v.InterfaceFormats;
        }
        QByteArray line = ProjectSchema::CompactLine(WithState(ProjectSchema::VideoToJson(v, &kPlaceholder), selectedEncodingId, done));
        const qsizetype at = line.indexOf(kPlaceholderJson);
        if (at < 0) // cannot happen
            return ProjectSchema::CompactLine(WithState(ProjectSchema::VideoToJson(v), selectedEncodingId, done));
        line.replace(at, kPlaceholderJson.size(), kFormatsKeyJson + FLastText);
        return line;
    }

private:
    // The row's own state rides along in the video's document; older readers ignore the
    // keys, and files without them read as before.
    static QJsonObject WithState(QJsonObject o, const std::optional<int> &selectedEncodingId, bool done)
    {
        if (selectedEncodingId)
            o.insert(ProjectSchema::SelectedEncodingIdKey, *selectedEncodingId);
        if (done)
            o.insert(ProjectSchema::DoneKey, true);
        return o;
    }

    static bool WrittenAlike(const TInterfaceFormatPtr &a, const TInterfaceFormatPtr &b)
    {
        if (a == b)
            return true;
        if (!a || !b || a->Index() != b->Index() || a->SelectedFormatIndex() != b->SelectedFormatIndex()
            || a->InterfaceFormatType != b->InterfaceFormatType || a->Text() != b->Text())
            return false;
        const TFormatList &x = *a->AvailableFormats();
        const TFormatList &y = *b->AvailableFormats();
        if (&x == &y)
            return true;
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            const TFormatPtr &f = x.at(i);
            const TFormatPtr &g = y.at(i);
            if (f != g && (!f || !g || !ProjectSchema::WrittenAlike(*f, *g)))
                return false;
        }
        return true;
    }
    bool SameAsLast(const TVideoInfo &v) const
    {
        if (FLastText.isEmpty() || v.InterfaceFormats.size() != FLast.size())
            return false;
        for (qsizetype i = 0; i < FLast.size(); ++i)
            if (!WrittenAlike(v.InterfaceFormats.at(i), FLast.at(i)))
                return false;
        return true;
    }

    static inline const QString kPlaceholder = QStringLiteral("\x01formats\x01");
    // The key with the placeholder: no text inside a value can hold it unescaped.
    static inline const QByteArray kPlaceholderJson = QByteArrayLiteral("\"InterfaceFormats\":\"\\u0001formats\\u0001\"");
    static inline const QByteArray kFormatsKeyJson = QByteArrayLiteral("\"InterfaceFormats\":");
    TInterfaceFormatList FLast;
    QByteArray FLastText;
};
