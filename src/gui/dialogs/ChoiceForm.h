#pragma once
#include "gui/widgets/SubWindow.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

// Shape and behaviour shared by the three choice dialogs: a label, a pick-only list
// and "Close". Every pick by the user is reported at once; filling from code is not.
class TChoiceForm : public TSubWindow
{
    Q_OBJECT
public:
    TChoiceForm(const QString &caption, const QString &labelText, const QString &listName);

    QComboBox *List() const { return FList; }
    QPushButton *CloseBtn = nullptr;
    QLabel *Label = nullptr;

protected:
    // Empties the list, adds the texts and selects index (nothing when out of range).
    void FillList(const QStringList &texts, int index);
    virtual void ListChange(int index) = 0;

private:
    QComboBox *FList = nullptr;
};
