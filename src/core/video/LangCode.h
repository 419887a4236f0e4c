/*
 * Pairs a language code with its name, compared by both members.
 */
#pragma once
#include <QList>
#include <QString>

struct TLangCode
{
    QString Code;
    QString Name;

    bool operator==(const TLangCode &) const = default;
};

using TLangCodeList = QList<TLangCode>;
