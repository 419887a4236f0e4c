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

    void PopulateList(const TSubtitleList &list, int index);
    TSelectedSubtitleChangedEvent OnSelectedSubtitleChanged() const { return FOnSelectedSubtitleChanged; }
    void SetOnSelectedSubtitleChanged(TSelectedSubtitleChangedEvent event) { FOnSelectedSubtitleChanged = std::move(event); }
    QComboBox *SubtitlesList() const { return List(); }

protected:
    void ListChange(int index) override;

private:
    TSelectedSubtitleChangedEvent FOnSelectedSubtitleChanged;
};
