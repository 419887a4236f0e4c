#pragma once
#include <QAbstractItemView>
#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QHBoxLayout;
class QPushButton;
class QTableView;
class QWidget;

// What the windows that list records (downloads done, subscriptions) share: a read-only
// table of whole rows, columns sized to what they show, and a bar of buttons below.
namespace RecordTable {

// A read-only table of whole rows, one line each, without grid or row numbers.
QTableView *Create(QWidget *Parent, const QString &Name, QAbstractItemModel *Model,
                   QAbstractItemView::SelectionMode Mode);
// Sizes a column to the widest of its header and the sample texts (dates, sizes: what
// the column shows at its widest), so that no value of its kind is cut.
void FitColumn(QTableView *Table, int Column, const QStringList &Samples);
// The column that takes the room the others leave.
void StretchColumn(QTableView *Table, int Column);
// The widest texts of a date and time in the user's short format.
QStringList DateSamples();

QPushButton *Button(QWidget *Parent, const QString &Name, const QString &Text, const QString &ToolTip = QString());
// The buttons of the left side, a gap, the buttons of the right side.
QHBoxLayout *ButtonBar(const QList<QPushButton *> &Left, const QList<QPushButton *> &Right);

} // namespace RecordTable
