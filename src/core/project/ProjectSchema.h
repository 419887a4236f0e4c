#pragma once
#include "core/catalogue/EncodingTemplate.h"
#include "core/video/VideoInfo.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// What a project file holds, entry by entry: a "version" entry and, per video at list
// position n, "n/ss.jpg" (preview picture), "n/et" (conversion templates, one JSON object
// per line) and "n/vi" (the video as one JSON object). Only the documents' text is made
// and read here; the archive itself is the reader's and the writer's.
namespace ProjectSchema {

inline const QString VersionEntry = QStringLiteral("version");
inline const QString ImageEntry = QStringLiteral("ss.jpg");
inline const QString TemplatesEntry = QStringLiteral("et");
inline const QString VideoEntry = QStringLiteral("vi");
// The row's own state rides along in the video's document; older readers ignore the keys.
inline const QString SelectedEncodingIdKey = QStringLiteral("SelectedEncodingId");
inline const QString DoneKey = QStringLiteral("Done");
// Text the program writes itself ends its lines with CR LF.
inline const QByteArray LineEnd = QByteArrayLiteral("\r\n");

// Folder names in list order: numbers by value (0, 1, 2, ..., 10), then any other names
// alphabetically. A plain name sort would put 10 before 2 and scramble lists of more than
// ten videos.
void SortFolderNames(QStringList &names);

// The object as one compact line (characters outside ASCII as UTF-8) with its line end.
QByteArray CompactLine(const QJsonObject &obj);

QJsonObject TemplateToJson(const TEncodingTemplate &t);
TEncodingTemplate TemplateFromJson(const QJsonObject &o);

// Whether two engine formats are written the same.
bool WrittenAlike(const TFormat &a, const TFormat &b);

QJsonArray InterfaceFormatsToJson(const TVideoInfo &v);
// The video's document; with formatsPlaceholder its interface formats are written as that
// text instead (the writer puts the formats' text, written once, in its place).
QJsonObject VideoToJson(const TVideoInfo &v, const QString *formatsPlaceholder = nullptr);

// False (with the reason) when the list is not a list of well-formed interface formats.
bool InterfaceFormatsFromJson(const QJsonArray &array, TInterfaceFormatList &formats, QString &errorMsg);
// False (with the reason) when the document lacks what a video needs or holds something
// other than objects; the video is then unusable. preparsedFormats, when given, are the
// video's interface formats read already (its list is then not read).
bool VideoFromJson(const QJsonObject &o, TVideoInfo &v, QString &errorMsg,
                   const TInterfaceFormatList *preparsedFormats = nullptr);

// Finds the value of the top-level member "InterfaceFormats" of a video's document: its
// text, and the document with an empty list in its place. False when the document is not
// laid out as expected (the caller then reads it whole).
bool CutInterfaceFormats(const QByteArray &doc, QByteArray &formats, QByteArray &rest);

} // namespace ProjectSchema
