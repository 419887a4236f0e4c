#pragma once
#include <QString>

// Pieces for JSON documents that are written as text with a fixed layout.

// The text as a JSON string literal, quotes included.
QString JsonQuoted(const QString &text);

// The text escaped for use between quotes that the layout already holds.
QString JsonEscaped(const QString &text);
