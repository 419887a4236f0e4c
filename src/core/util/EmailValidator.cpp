#include "core/util/EmailValidator.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &EmailPattern()
{
    // Atomic groups, look-around and a conditional on the named group "angle" need PCRE.
    static const QRegularExpression re(QStringLiteral(
        R"RX(^((?>[a-zA-Z\d!#$%&'*+\-/=?^_`{|}~]+\x20*|"((?=[\x01-\x7f])[^"\\]|\\[\x01-\x7f])*"\x20*)*(?<angle><))?((?!\.)(?>\.?[a-zA-Z\d!#$%&'*+\-/=?^_`{|}~]+)+|"((?=[\x01-\x7f])[^"\\]|\\[\x01-\x7f])*")@(((?!-)[a-zA-Z\d\-]+(?<!-)\.)+[a-zA-Z]{2,}|\[(((?(?<!\[)\.)(25[0-5]|2[0-4]\d|[01]?\d?\d)){4}|[a-zA-Z\d\-]*[a-zA-Z\d]:((?=[\x01-\x7f])[^\\\[\]]|\\[\x01-\x7f])+)\])(?(angle)>)$)RX"));
    return re;
}

} // namespace

bool IsValidEmail(const QString &Text)
{
    if (Text.isEmpty())
        return false;
    const QRegularExpressionMatch m = EmailPattern().match(Text);
    // "$" also matches before a final line break: the match must cover the whole text.
    return m.hasMatch() && m.capturedStart(0) == 0 && m.capturedLength(0) == Text.size() && m.capturedLength(0) > 0;
}
