/*
 * Turns the text of a video's interface formats into objects, parsing a text once while it stays
 * cached and handing out fresh copies of the outer entries.
 */
#include "core/project/FormatsCache.h"

#include "core/project/ProjectSchema.h"

#include <QJsonDocument>

bool TFormatsCache::Get(const QByteArray &text, TInterfaceFormatList &formats)
{
    auto it = FKnown.constFind(text);
    if (it == FKnown.cend()) {
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        TInterfaceFormatList parsed;
        QString ignored;
        // A text that fails is not remembered, and formats is left as it was.
        if (!doc.isArray() || !ProjectSchema::InterfaceFormatsFromJson(doc.array(), parsed, ignored))
            return false;
        // A list of many different videos keeps only the recent ones.
        if (FKnown.size() >= 256)
            FKnown.clear();
        it = FKnown.insert(text, parsed);
    }
    formats.clear();
    formats.reserve(it->size());
    for (const TInterfaceFormatPtr &itf : *it)
        formats.append(std::make_shared<TInterfaceFormat>(*itf));
    return true;
}
