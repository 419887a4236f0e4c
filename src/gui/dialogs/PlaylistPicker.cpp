/*
 * Shows the entries of a playlist with a check box each and returns the ticked ones. The ticks
 * live in the source model, while the view shows it through a filtering proxy, so filtering
 * changes what is seen and not what is chosen. The All and None buttons, the range box and single
 * clicks all change those ticks and end in UpdateCount, which sets the count text and the OK
 * button. Row i of the source model matches entry i of FEntries, and Chosen relies on that.
 */
#include "gui/dialogs/PlaylistPicker.h"

#include "gui/widgets/VisibleCheckStyle.h"

#include "core/util/ItemRanges.h"
#include "core/util/Methods.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

TPlaylistPicker::TPlaylistPicker(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PlaylistPicker"));
    setWindowTitle(tr("Choose Videos"));
    FModel = new QStandardItemModel(0, 3, this);
    FModel->setHorizontalHeaderLabels({QStringLiteral("#"), tr("Title"), tr("Duration")});
    FProxy = new QSortFilterProxyModel(this);
    FProxy->setSourceModel(FModel);
    // Filters by the title column alone, so a typed number doesn't match the "#" column.
    FProxy->setFilterKeyColumn(1);
    FProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);

    FView = new QTreeView(this);
    FView->setObjectName(QStringLiteral("PickerEntries"));
    FView->setModel(FProxy);
    FView->setRootIsDecorated(false);
    FView->setUniformRowHeights(true);
    FView->setAlternatingRowColors(true);
    FView->setSelectionMode(QAbstractItemView::NoSelection);
    TVisibleCheckStyle::Apply(FView);
    FView->header()->setStretchLastSection(false);
    FView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    FView->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    FView->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    auto *all = new QPushButton(tr("All"), this);
    all->setObjectName(QStringLiteral("PickerAll"));
    auto *none = new QPushButton(tr("None"), this);
    none->setObjectName(QStringLiteral("PickerNone"));
    for (QPushButton *b : {all, none})
        b->setAutoDefault(false);
    FRangeEdit = new QLineEdit(this);
    FRangeEdit->setObjectName(QStringLiteral("PickerRange"));
    FRangeEdit->setPlaceholderText(QStringLiteral("1-10, 15, 20-"));
    FRangeEdit->setClearButtonEnabled(true);
    FFilterEdit = new QLineEdit(this);
    FFilterEdit->setObjectName(QStringLiteral("PickerFilter"));
    FFilterEdit->setPlaceholderText(tr("Filter by title"));
    FFilterEdit->setClearButtonEnabled(true);
    FCountLabel = new QLabel(this);
    FCountLabel->setObjectName(QStringLiteral("PickerCount"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    FOkButton = buttons->button(QDialogButtonBox::Ok);

    auto *top = new QHBoxLayout;
    top->addWidget(all);
    top->addWidget(none);
    top->addSpacing(12);
    top->addWidget(new QLabel(tr("Range:"), this));
    top->addWidget(FRangeEdit, 1);
    top->addSpacing(12);
    top->addWidget(new QLabel(tr("Filter:"), this));
    top->addWidget(FFilterEdit, 1);
    FSubscribe = new QCheckBox(tr("Subscribe"), this);
    FSubscribe->setObjectName(QStringLiteral("PickerSubscribe"));
    FSubscribe->setToolTip(tr("Follow this playlist: each check downloads the entries that come later"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(FCountLabel, 1);
    bottom->addWidget(FSubscribe);
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FView, 1);
    layout->addLayout(bottom);
    resize(640, 480);

    connect(all, &QPushButton::clicked, this, [this] { CheckAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { CheckAll(false); });
    // textEdited reports edits by the user and not a setText from code, so only typing a range
    // changes the ticks.
    connect(FRangeEdit, &QLineEdit::textEdited, this, &TPlaylistPicker::ApplyRange);
    connect(FFilterEdit, &QLineEdit::textChanged, this, &TPlaylistPicker::SetFilter);
    // Bulk changes set FUpdating and count once at their end; otherwise each changed box would
    // trigger a recount of all rows.
    connect(FModel, &QStandardItemModel::itemChanged, this, [this] {
        if (!FUpdating)
            UpdateCount();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TPlaylistPicker::SubscribeChecked() const
{
    return FSubscribe->isChecked();
}

void TPlaylistPicker::SetEntries(const TPlaylistEntryList &entries)
{
    FEntries = entries;
    // More than a saving here: setRowCount makes rows that have no items yet, and a count during
    // the filling would read a null item.
    FUpdating = true;
    FModel->removeRows(0, FModel->rowCount());
    FModel->setRowCount(int(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        const TPlaylistEntry &e = entries.at(i);
        // Numbers start at 1, the same counting the range box uses. The check box sits on this
        // item, and every entry starts ticked.
        auto *number = new QStandardItem(QString::number(i + 1));
        number->setCheckable(true);
        number->setCheckState(Qt::Checked);
        number->setEditable(false);
        // Outside text: shown, never acted on.
        auto *title = new QStandardItem(DisplayText(e.Title.trimmed().isEmpty() ? e.Link : e.Title));
        title->setEditable(false);
        auto *duration = new QStandardItem(DurationText(qRound64(e.Duration)));
        duration->setEditable(false);
        duration->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        FModel->setItem(i, 0, number);
        FModel->setItem(i, 1, title);
        FModel->setItem(i, 2, duration);
    }
    FUpdating = false;
    UpdateCount();
}

TPlaylistEntryList TPlaylistPicker::Chosen() const
{
    TPlaylistEntryList chosen;
    // Reads the source model and not the proxy, so ticked entries that the filter hides are
    // returned too, in playlist order.
    for (int i = 0; i < FEntries.size() && i < FModel->rowCount(); ++i)
        if (FModel->item(i, 0)->checkState() == Qt::Checked)
            chosen.append(FEntries.at(i));
    return chosen;
}

void TPlaylistPicker::CheckAll(bool checked)
{
    // "All" and "None" act on the rows the filter shows.
    FUpdating = true;
    for (int row = 0; row < FProxy->rowCount(); ++row) {
        // Proxy rows have to be translated: if the filter shows only entries 4 and 9, proxy rows 0
        // and 1 lead to source rows 3 and 8. Changing a tick doesn't touch the title, so the set
        // of shown rows stays the same during the loop.
        const QModelIndex source = FProxy->mapToSource(FProxy->index(row, 0));
        FModel->item(source.row(), 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    FUpdating = false;
    UpdateCount();
}

void TPlaylistPicker::ApplyRange(const QString &text)
{
    // Clearing the range leaves the ticks as they are; the count is written again because the
    // label may still hold a problem text.
    if (text.trimmed().isEmpty()) {
        FRangeEdit->setToolTip(QString());
        UpdateCount();
        return;
    }
    QString problem;
    const QList<int> places = ItemRanges::Parse(text, int(FEntries.size()), &problem);
    FRangeEdit->setToolTip(problem);
    if (!problem.isEmpty()) {
        // The problem takes the place of the count while the ticks and the OK button keep their
        // last state, so a half-typed range changes no choice.
        FCountLabel->setText(problem);
        return;
    }
    FUpdating = true;
    // A range replaces all earlier ticks, including those on rows the filter hides.
    for (int i = 0; i < FModel->rowCount(); ++i)
        FModel->item(i, 0)->setCheckState(Qt::Unchecked);
    // Places count from 1 and rows from 0: places 1, 2 and 5 tick rows 0, 1 and 4.
    for (int place : places)
        FModel->item(place - 1, 0)->setCheckState(Qt::Checked);
    FUpdating = false;
    UpdateCount();
}

void TPlaylistPicker::SetFilter(const QString &text)
{
    // A fixed string is matched literally, so characters such as "+" or "(" have no special
    // meaning. Blank text shows every row again.
    FProxy->setFilterFixedString(text.trimmed());
    UpdateCount();
}

int TPlaylistPicker::ShownCount() const
{
    return FProxy->rowCount();
}

void TPlaylistPicker::UpdateCount()
{
    int checked = 0;
    // Counts hidden rows as well: with ten entries, three ticked and one shown, the label says 3
    // of 10.
    for (int i = 0; i < FModel->rowCount(); ++i)
        checked += FModel->item(i, 0)->checkState() == Qt::Checked ? 1 : 0;
    FCountLabel->setText(tr("%1 of %2 videos chosen").arg(checked).arg(FModel->rowCount()));
    // With nothing ticked, an empty playlist included, OK is off, so the dialog can't be confirmed
    // with an empty choice.
    FOkButton->setEnabled(checked > 0);
}
