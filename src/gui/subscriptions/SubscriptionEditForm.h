#pragma once
#include "core/collections/SubscriptionStore.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class TAppCore;

// One subscription's title, choices, folder, filters and retention, edited.
class TSubscriptionEditForm : public QDialog
{
    Q_OBJECT
public:
    TSubscriptionEditForm(TAppCore &core, const TSubscription &subscription, QWidget *parent = nullptr);

    // The subscription as the fields say; valid after the dialog was accepted.
    const TSubscription &Result() const { return FResult; }
    // Why the fields cannot be taken; empty when they can.
    QString Problem() const;

    void accept() override;

private:
    void BrowseClick();
    bool Read(TSubscription &subscription, QString &problem) const;

    TSubscription FResult;
    QLineEdit *FTitle = nullptr;
    QComboBox *FFormat = nullptr;
    QLineEdit *FSubtitle = nullptr;
    QComboBox *FConvert = nullptr;
    QLineEdit *FFolder = nullptr;
    QCheckBox *FNoShorts = nullptr;
    QCheckBox *FNoLives = nullptr;
    QLineEdit *FMinLength = nullptr;
    QLineEdit *FMaxLength = nullptr;
    QCheckBox *FAfterOn = nullptr;
    QDateEdit *FAfter = nullptr;
    QLineEdit *FWords = nullptr;
    QSpinBox *FKeepCount = nullptr;
    QSpinBox *FKeepDays = nullptr;
    QLabel *FError = nullptr;
};
