/*
 * Builds the parts of a record window: Create sets up the table, FitColumn and StretchColumn size
 * its columns, and Button and ButtonBar make the row below. DateSamples supplies sample texts that
 * FitColumn can measure. The functions keep no state of their own, and the model has to be in the
 * table before FitColumn can read a header title from it.
 */
#include "gui/widgets/RecordTable.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace RecordTable {

QTableView *Create(QWidget *Parent, const QString &Name, QAbstractItemModel *Model, QAbstractItemView::SelectionMode Mode)
{
    auto *table = new QTableView(Parent);
    table->setObjectName(Name);
    // The view does not take ownership of the model, so the model must be kept alive elsewhere.
    table->setModel(Model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(Mode);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    // Rows are one text line plus 6 pixels high, measured with the font the table has at this
    // moment.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setHighlightSections(false);
    return table;
}

void FitColumn(QTableView *Table, int Column, const QStringList &Samples)
{
    QStyle *style = Table->style();
    QHeaderView *header = Table->horizontalHeader();
    // A header holds its text, its margins and the sort mark.
    const QString title = Table->model() ? Table->model()->headerData(Column, Qt::Horizontal).toString() : QString();
    // Header and cells are measured with their own fonts, since the two may differ.
    int width = header->fontMetrics().horizontalAdvance(title) + 4 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header)
                + style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    // A cell holds its text and the focus frame's margins on both sides.
    const int cellMargin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Table) + 1) + 8;
    // The widest text wins. With a focus margin of 2, each sample gets 2 * (2 + 1) + 8 = 14 pixels
    // added; without samples the header alone decides. The width is set once and does not follow
    // later data.
    for (const QString &sample : Samples)
        width = std::max(width, Table->fontMetrics().horizontalAdvance(sample) + cellMargin);
    Table->setColumnWidth(Column, width);
}

void StretchColumn(QTableView *Table, int Column)
{
    // Otherwise the last column would stretch as well and share the free room with the chosen one.
    Table->horizontalHeader()->setStretchLastSection(false);
    Table->horizontalHeader()->setSectionResizeMode(Column, QHeaderView::Stretch);
}

QStringList DateSamples()
{
    // Two-digit days, hours and minutes, the longest month names of the short format.
    QStringList samples;
    // Day 28 exists in February too, so each of these dates is valid.
    for (int month : {2, 5, 9, 11, 12})
        samples.append(QLocale().toString(QDateTime(QDate(2026, month, 28), QTime(23, 58, 58)), QLocale::ShortFormat));
    return samples;
}

QPushButton *Button(QWidget *Parent, const QString &Name, const QString &Text, const QString &ToolTip)
{
    auto *button = new QPushButton(Text, Parent);
    button->setObjectName(Name);
    if (!ToolTip.isEmpty())
        button->setToolTip(ToolTip);
    return button;
}

// The bar has no parent yet; the caller must add it to a layout or widget, which then owns it.
QHBoxLayout *ButtonBar(const QList<QPushButton *> &Left, const QList<QPushButton *> &Right)
{
    auto *bar = new QHBoxLayout;
    for (QPushButton *button : Left)
        bar->addWidget(button);
    bar->addStretch(1);
    for (QPushButton *button : Right)
        bar->addWidget(button);
    return bar;
}

} // namespace RecordTable
