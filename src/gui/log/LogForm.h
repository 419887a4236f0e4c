#pragma once
#include "gui/widgets/SubWindow.h"

class QPushButton;
class QTableView;
class TAppCore;
class TLogListModel;

// Shows the in-memory log. It keeps no copy: rows are read from the core's list when
// drawn; the row count is taken when the window is shown and when it is cleared.
class TLogForm : public TSubWindow
{
    Q_OBJECT
public:
    explicit TLogForm(TAppCore &core);
    ~TLogForm() override;

    // Writes the log as "date;Type;message" lines (UTF-8, CR LF). Returns an error text,
    // empty on success.
    QString SaveToFile(const QString &path) const;
    // Date and time of a log entry as the table shows it.
    static QString DateText(const QDateTime &date);

    QTableView *LogList = nullptr;
    QPushButton *ClearBtn = nullptr;
    QPushButton *SaveBtn = nullptr;
    QPushButton *OkBtn = nullptr;

    void ClearBtnClick();
    void SaveBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TAppCore &FCore;
    TLogListModel *FModel = nullptr;
};
