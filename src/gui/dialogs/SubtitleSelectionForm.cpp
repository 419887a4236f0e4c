#include "gui/dialogs/SubtitleSelectionForm.h"

TSubtitleSelectionForm::TSubtitleSelectionForm()
    : TChoiceForm(tr("Subtitle Selection"), tr("Subtitle:"), QStringLiteral("SubtitlesList"))
{
    setObjectName(QStringLiteral("SubtitleSelectionForm"));
}

#include <QComboBox>
#include <QTimer>

void TSubtitleSelectionForm::PopulateList(const TSubtitleList &list, int index, const TSubtitleList &translations,
                                          const QString &note)
{
    List()->setToolTip(note);
    FMain.clear();
    FTranslations.clear();
    FExpanded = false;
    FIndex = index;
    for (const TSubtitleItem &item : list)
        FMain.append(item.Code.isEmpty() ? tr("No subtitles") : item.DisplayName);
    for (const TSubtitleItem &item : translations)
        FTranslations.append(item.DisplayName);
    QStringList texts = FMain;
    // A hundred machine translations are one entry away, not the list itself.
    if (!FTranslations.isEmpty())
        texts.append(tr("Translated automatically..."));
    FillList(texts, index);
}

void TSubtitleSelectionForm::ListChange(int index)
{
    if (!FExpanded && !FTranslations.isEmpty() && index == FMain.size()) {
        FExpanded = true;
        // The row's choice stays chosen until another is picked.
        FillList(FMain + FTranslations, FIndex);
        // Opened once the pick that led here has closed its popup.
        QTimer::singleShot(0, this, [this] { List()->showPopup(); });
        return;
    }
    FIndex = index;
    if (FOnSelectedSubtitleChanged)
        FOnSelectedSubtitleChanged(index);
}
