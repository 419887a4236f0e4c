#pragma once
#include "gui/widgets/SubWindow.h"

#include <QStringList>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Window for pasting or dropping many links at once, one per line.
class TBatchAddForm : public TSubWindow
{
    Q_OBJECT
public:
    TBatchAddForm();

    // Receives the lines after "Add" has closed the window.
    std::function<void(const QStringList &)> OnAddLinks;

    // The lines of the text box as the user sees them (an empty box has none).
    QStringList Lines() const;
    void AddBtnClick();
    // Appends a dropped link as its own line when it is not blank.
    void AppendDroppedLink(const QString &text);

    QLabel *InfoLabel = nullptr;
    QPlainTextEdit *LinksList = nullptr;
    QPushButton *AddBtn = nullptr;
    // Closes the window; the links are not added.
    QPushButton *CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
