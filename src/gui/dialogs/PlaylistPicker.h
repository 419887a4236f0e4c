#pragma once
#include "core/video/PlaylistEntry.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTreeView;

// Lists a playlist's entries (number, title, length) with a check box each before any
// row is made: "All", "None", a range field ("1-10, 15, 20-") and a text filter. OK
// takes the checked entries only.
class TPlaylistPicker : public QDialog
{
    Q_OBJECT
public:
    explicit TPlaylistPicker(QWidget *parent = nullptr);

    void SetEntries(const TPlaylistEntryList &entries);
    // The checked entries, in the listing's order.
    TPlaylistEntryList Chosen() const;

    // Checks exactly the entries the range text names (1-based places in the listing);
    // a text that is no range leaves the checks and says why.
    void ApplyRange(const QString &text);
    void SetFilter(const QString &text);
    void CheckAll(bool checked);
    // Rows the filter lets through.
    int ShownCount() const;

    QLineEdit *RangeEdit() const { return FRangeEdit; }
    QLineEdit *FilterEdit() const { return FFilterEdit; }
    QPushButton *OkButton() const { return FOkButton; }
    // "Subscribe": the playlist is followed too, its entries of today known.
    QCheckBox *SubscribeBox() const { return FSubscribe; }
    bool SubscribeChecked() const;

private:
    void UpdateCount();

    TPlaylistEntryList FEntries;
    QStandardItemModel *FModel = nullptr;
    QSortFilterProxyModel *FProxy = nullptr;
    QTreeView *FView = nullptr;
    QLineEdit *FRangeEdit = nullptr;
    QLineEdit *FFilterEdit = nullptr;
    QLabel *FCountLabel = nullptr;
    QPushButton *FOkButton = nullptr;
    QCheckBox *FSubscribe = nullptr;
    bool FUpdating = false;
};
