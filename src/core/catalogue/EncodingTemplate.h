/*
 * Describes one conversion template as a plain value and supplies the built-in entry that stands
 * for no conversion.
 */
#pragma once
#include <QList>
#include <QString>

#include <cstdint>

struct TEncodingTemplate
{
    int32_t Id = 0;
    int8_t InterfaceFormatType = 0; // -1: the built-in entry, fits every kind
    QString Title;
    QString Commandline;
    QString OutputExtension;

    bool operator==(const TEncodingTemplate &) const = default;
};

using TEncodingTemplateList = QList<TEncodingTemplate>;

inline TEncodingTemplate DoNotConvertTemplate()
{
    // Filled by position, so these values must follow the order of the fields.
    return TEncodingTemplate{-1, -1, QStringLiteral("Do not convert"), QString(), QString()};
}
