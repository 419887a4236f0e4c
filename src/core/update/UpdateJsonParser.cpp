/*
 * Turns the update document into a yes-or-no answer and, for a yes, the release data. The trimmed
 * version text is compared with the program's own for plain inequality.
 */
#include "core/update/UpdateJsonParser.h"
#include "core/util/Methods.h"

#include "core/update/UpdateConstants.h"

#include <QJsonDocument>
#include <QJsonObject>

// An empty own version selects the built-in one, which is what the default argument relies on.
TUpdateJsonParser::TUpdateJsonParser(const QString &OwnVersion)
    : FOwnVersion(OwnVersion.isEmpty() ? Constants::Update::ProgramVersion() : OwnVersion)
{
}

QString TUpdateJsonParser::TrimBlanks(const QString &text)
{
    // The leading "::" picks the free function; without it this method would call itself.
    return ::TrimBlanks(text);
}

void TUpdateJsonParser::Parse(const QString &JsonStr)
{
    FNewVersion = false;
    const QJsonDocument doc = QJsonDocument::fromJson(JsonStr.toUtf8());
    if (!doc.isObject())
        return;
    const QJsonObject obj = doc.object();
    const QString version = TrimBlanks(obj.value(QStringLiteral("VersionStr")).toString());
    // With own version "2.5", both "2.6" and "2.4" are new, while " 2.5 " is not, since its blanks
    // are already trimmed.
    FNewVersion = !version.isEmpty() && version != FOwnVersion;
    if (!FNewVersion)
        return;
    FUpdateData.VersionStr = version;
    FUpdateData.DownloadLink = obj.value(QStringLiteral("DownloadLink")).toString();
    FUpdateData.ChangeLog = obj.value(QStringLiteral("ChangeLog")).toString();
    FUpdateData.Title = obj.value(QStringLiteral("Title")).toString();
    FUpdateData.ReleaseDate = obj.value(QStringLiteral("ReleaseDateTime")).toString();
}
