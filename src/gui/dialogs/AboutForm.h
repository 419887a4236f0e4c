#pragma once
#include "gui/widgets/SubWindow.h"

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The about box: program picture, version, notice line, homepage link and licence.
class TAboutForm : public TSubWindow
{
    Q_OBJECT
public:
    TAboutForm();

    // Text of the main window's first status panel, shown as the version.
    std::function<QString()> VersionText;
    // Opens the product page; unset or returning false when no site is configured.
    std::function<void()> OnHomepage;

    // "2018" before 2019, otherwise "2018-<year>".
    static QString NoticeYears(int currentYear);

    QLabel *VersionLabel = nullptr;
    QLabel *NoticeLabel = nullptr;
    QLabel *HomepageLinkLabel = nullptr;
    QPlainTextEdit *LicenceMemo = nullptr;
    QPushButton *CloseBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
