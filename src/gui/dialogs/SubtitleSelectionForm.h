#pragma once
#include "gui/dialogs/ChoiceForm.h"
#include "core/video/SubtitleItem.h"

#include <functional>

using TSelectedSubtitleChangedEvent = std::function<void(int index)>;

class TSubtitleSelectionForm : public TChoiceForm
{
    Q_OBJECT
public:
    TSubtitleSelectionForm();

    // With translations, the list ends in "Translated automatically...", which opens the
    // full list: the entries of list, then the translations. A pick there is reported by
    // its place in that full list (list's entries first).
    // note: why some of the site's subtitles are not offered (empty when all are).
    void PopulateList(const TSubtitleList &list, int index, const TSubtitleList &translations = {},
                      const QString &note = QString());
    TSelectedSubtitleChangedEvent OnSelectedSubtitleChanged() const { return FOnSelectedSubtitleChanged; }
    void SetOnSelectedSubtitleChanged(TSelectedSubtitleChangedEvent event) { FOnSelectedSubtitleChanged = std::move(event); }
    QComboBox *SubtitlesList() const { return List(); }

protected:
    void ListChange(int index) override;

private:
    TSelectedSubtitleChangedEvent FOnSelectedSubtitleChanged;
    QStringList FMain;
    QStringList FTranslations;
    bool FExpanded = false;
    int FIndex = -1;
};
