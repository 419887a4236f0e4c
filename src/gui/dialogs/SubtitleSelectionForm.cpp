#include "gui/dialogs/SubtitleSelectionForm.h"

TSubtitleSelectionForm::TSubtitleSelectionForm()
    : TChoiceForm(tr("Subtitle Selection"), tr("Subtitle:"), QStringLiteral("SubtitlesList"))
{
    setObjectName(QStringLiteral("SubtitleSelectionForm"));
}

void TSubtitleSelectionForm::PopulateList(const TSubtitleList &list, int index)
{
    QStringList texts;
    for (const TSubtitleItem &item : list)
        texts.append(item.Code.isEmpty() ? tr("No subtitles") : item.DisplayName);
    FillList(texts, index);
}

void TSubtitleSelectionForm::ListChange(int index)
{
    if (FOnSelectedSubtitleChanged)
        FOnSelectedSubtitleChanged(index);
}
