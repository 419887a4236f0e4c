/*
 * Declares the choice dialog for video formats: PopulateList fills it, and a pick reaches the
 * callback as an index into that list. Setting a callback replaces the earlier one, and an empty
 * one turns reporting off.
 */
#pragma once
#include "gui/dialogs/ChoiceForm.h"
#include "core/video/InterfaceFormat.h"

#include <functional>

using TSelectedFormatChangedEvent = std::function<void(int index)>;

class TFormatSelectionForm : public TChoiceForm
{
    Q_OBJECT
public:
    TFormatSelectionForm();

    void PopulateList(const TInterfaceFormatList &list, int index);
    TSelectedFormatChangedEvent OnSelectedFormatChanged() const { return FOnSelectedFormatChanged; }
    void SetOnSelectedFormatChanged(TSelectedFormatChangedEvent event) { FOnSelectedFormatChanged = std::move(event); }
    QComboBox *FormatsList() const { return List(); }

protected:
    void ListChange(int index) override;

private:
    TSelectedFormatChangedEvent FOnSelectedFormatChanged;
};
