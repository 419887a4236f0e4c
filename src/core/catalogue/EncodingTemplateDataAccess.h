#pragma once
#include "core/catalogue/EncodingTemplate.h"

#include <QString>

// Reader of the catalogue's conversion templates, with the built-in "Do not convert" in
// front of them.
class TEncodingTemplateDataAccess
{
public:
    // No database access here.
    explicit TEncodingTemplateDataAccess(const QString &DbFilePath);

    // (Re)reads the active templates in their order. "Do not convert" comes first, but
    // only when the query ran, so a broken catalogue shows an empty list.
    void LoadData();

    const TEncodingTemplateList &Templates() const { return FTemplates; }
    const QString &ErrorMsg() const { return FErrorMsg; }
    const QString &DbPath() const { return FDbPath; }

private:
    QString FDbPath;
    QString FErrorMsg;
    TEncodingTemplateList FTemplates;
};
