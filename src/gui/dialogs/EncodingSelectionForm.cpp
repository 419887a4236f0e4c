/*
 * Turns encoding templates into list texts and passes each pick on to the stored callback, if one
 * is set.
 */
#include "gui/dialogs/EncodingSelectionForm.h"

TEncodingSelectionForm::TEncodingSelectionForm()
    : TChoiceForm(tr("Encoding Format Selection"), tr("Convert to:"),
                  QStringLiteral("EncodingTemplateList"))
{
    setObjectName(QStringLiteral("EncodingSelectionForm"));
}

void TEncodingSelectionForm::PopulateList(const TEncodingTemplateList &list, int index)
{
    QStringList texts;
    // Each template gives exactly one text in the same order, so a reported index fits the
    // caller's list.
    for (const TEncodingTemplate &item : list)
        texts.append(item.InterfaceFormatType < 0 ? tr("Do not convert") : item.Title);
    FillList(texts, index);
}

void TEncodingSelectionForm::ListChange(int index)
{
    if (FOnSelectedTemplateChanged)
        FOnSelectedTemplateChanged(index);
}
