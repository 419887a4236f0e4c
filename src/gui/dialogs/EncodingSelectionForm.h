/*
 * Declares the choice dialog for encoding templates: PopulateList fills it, and a pick reaches the
 * callback as an index into that list. One callback is held at a time; setting another replaces
 * it, and an empty one turns reporting off.
 */
#pragma once
#include "gui/dialogs/ChoiceForm.h"
#include "core/catalogue/EncodingTemplate.h"

#include <functional>

using TSelectedTemplateChangedEvent = std::function<void(int index)>;

class TEncodingSelectionForm : public TChoiceForm
{
    Q_OBJECT
public:
    TEncodingSelectionForm();

    void PopulateList(const TEncodingTemplateList &list, int index);
    TSelectedTemplateChangedEvent OnSelectedTemplateChanged() const { return FOnSelectedTemplateChanged; }
    void SetOnSelectedTemplateChanged(TSelectedTemplateChangedEvent event) { FOnSelectedTemplateChanged = std::move(event); }
    QComboBox *EncodingTemplateList() const { return List(); }

protected:
    void ListChange(int index) override;

private:
    TSelectedTemplateChangedEvent FOnSelectedTemplateChanged;
};
