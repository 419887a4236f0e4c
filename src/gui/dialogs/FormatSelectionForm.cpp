/*
 * Turns video formats into list texts and passes each pick on to the stored callback, if one is
 * set.
 */
#include "gui/dialogs/FormatSelectionForm.h"

TFormatSelectionForm::TFormatSelectionForm()
    : TChoiceForm(tr("Format Selection"), tr("Format:"), QStringLiteral("FormatsList"))
{
    setObjectName(QStringLiteral("FormatSelectionForm"));
}

void TFormatSelectionForm::PopulateList(const TInterfaceFormatList &list, int index)
{
    QStringList texts;
    // A null format still takes a row with an empty text; skipping it would shift every later
    // index.
    for (const TInterfaceFormatPtr &format : list)
        texts.append(format ? format->Text() : QString());
    FillList(texts, index);
}

void TFormatSelectionForm::ListChange(int index)
{
    if (FOnSelectedFormatChanged)
        FOnSelectedFormatChanged(index);
}
