#pragma once
#include "core/video/InterfaceFormat.h"
#include "core/video/LangCode.h"
#include "core/video/SubtitleItem.h"
#include "core/video/VideoInfo.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>


// Turns one video's information document (as the engine prints it with -j, or as the
// cache service returns it) into a TVideoInfo: duration, title, thumbnail, the interface
// formats found in the catalogue and the subtitle languages of the language list. It only
// reads: the picture the document names is fetched by TPictureFetch.
class TJsonParser
{
public:
    // catalogue: the catalogue's interface formats in preference order (the list is copied;
    // the AvailableFormats lists stay shared). knownLangCodes: the language list in file order.
    TJsonParser(const TInterfaceFormatList &catalogue, const TLangCodeList &knownLangCodes);

    // Fills videoInfo in place: sets Duration, Title and PictureLinks and appends to its
    // InterfaceFormats and Subtitles. A text that is not a JSON object leaves it unchanged.
    void ParseJson(const QString &jsonStr, TVideoInfo &videoInfo);
    // The same from the document's UTF-8 bytes, read where they are (no copy of the text).
    void ParseJson(const QByteArray &json, TVideoInfo &videoInfo);

    // The first catalogue entry (in catalogue order) that lists formatId, as a new interface
    // format sharing the catalogue's AvailableFormats with that code selected.
    bool GetFormat(const QString &formatId, TInterfaceFormatPtr &result) const;

    // The language-list entry for code as a "vtt" subtitle; codes shorter than 2 are refused.
    bool GetSubtitle(const QString &code, TSubtitleItem &result) const;

    // What a document tells of its video besides its streams: the title a row shows and a
    // file is named by (the uploader in front where the title lacks it), and the fields a
    // file-name template and the files' metadata use (title, uploader, upload_date, ...),
    // texts only, kept short. A download that learns its video reads them from its engine
    // run as the adding reads them from the whole document.
    static QString VideoTitle(const QJsonObject &root);
    static QHash<QString, QString> VideoFields(const QJsonObject &root);
    // The document's members these two read, for an engine run asked to print only them.
    static const QStringList &VideoFieldNames();

private:
    // One subtitle entry per language that has a track the engine can give as WebVTT.
    void AppendSubtitles(const QJsonObject &subs, TVideoInfo &videoInfo) const;
    // Automatic captions, the audio languages and the fields names and metadata use.
    void AppendMediaDetails(const QJsonObject &root, const QJsonArray &formats, TVideoInfo &videoInfo) const;
    TInterfaceFormatList FCatalogue;
    TLangCodeList FKnownLangCodes;
};
