/*
 * Builds the common window of the choice dialogs and turns a pick by the user into a call of
 * ListChange, which the derived class supplies. Derived classes fill the list through FillList,
 * and the index they get back is the position in the texts they passed.
 */
#include "gui/dialogs/ChoiceForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TChoiceForm::TChoiceForm(const QString &caption, const QString &labelText, const QString &listName)
    : TSubWindow(Qt::Tool)
{
    setWindowTitle(caption);
    Label = new QLabel(labelText, this);
    FList = new QComboBox(this);
    FList->setObjectName(listName);
    FList->setEditable(false);
    // The width follows the 20-character minimum and not the longest item, so long texts don't
    // widen the window.
    FList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FList->setMinimumContentsLength(20);
    CloseBtn = new QPushButton(tr("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));

    auto *row = new QHBoxLayout;
    row->addWidget(Label);
    row->addWidget(FList, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(row);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(sizeHint().expandedTo(QSize(394, 72)));

    // "activated" comes only from the user, never from filling or selecting in code.
    connect(FList, &QComboBox::activated, this, [this](int index) { ListChange(index); });
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
}

void TChoiceForm::FillList(const QStringList &texts, int index)
{
    const QSignalBlocker blocker(FList);
    FList->clear();
    FList->addItems(texts);
    // Adding items to an empty combo box can make the first one current, so the index is set in
    // each case. With three texts, 2 selects the last and 3 selects nothing.
    FList->setCurrentIndex(index >= 0 && index < texts.size() ? index : -1);
}
