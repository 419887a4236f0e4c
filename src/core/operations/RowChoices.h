#pragma once
#include <QString>

class TAppCore;
class TAppOperations;

// Choices asked for by name, as the headless program's options and a subscription give
// them; an empty one leaves the row's own.
struct TRowChoices
{
    QString Format;        // a format's title ("1080p MP4") or catalogue number
    QString Subtitle;      // "en", or "en,de": the first is the row's, the others embedded beside it
    QString Convert;       // a conversion's title
    QString Range;         // the part of the video ("1:00-2:30")
    QString AudioLanguage; // the audio language to take
};

// Applies the choices to the row at Row, as the choice dialogs would. The reason in plain
// words when the row cannot take one of them (a format the video lacks, a subtitle it has
// not, a conversion that does not fit the format, a range past its end); the choices met
// before the one that does not fit stay applied.
QString ApplyRowChoices(TAppCore &Core, TAppOperations &Ops, int Row, const TRowChoices &Choices);
