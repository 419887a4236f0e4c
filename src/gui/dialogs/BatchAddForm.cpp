/*
 * Collects links typed, pasted or dropped into a plain text box and hands them over as a list of
 * lines. The event filter catches a drop and passes its text to AppendDroppedLink, while typing
 * and pasting go straight to the box; Lines then splits whatever the box holds. Add reads those
 * lines, closes the window and calls OnAddLinks, so the receiver runs after the closing. Every
 * showing starts with an empty box.
 */
#include "gui/dialogs/BatchAddForm.h"

#include "gui/window/MessageBoxes.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TBatchAddForm::TBatchAddForm() : TSubWindow(Qt::Tool)
{
    setObjectName(QStringLiteral("BatchAddForm"));
    setWindowTitle(tr("Add Video Links in Batch"));
    InfoLabel = new QLabel(tr("Please enter links below, one link per line."), this);
    LinksList = new QPlainTextEdit(this);
    LinksList->setObjectName(QStringLiteral("LinksList"));
    LinksList->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Drag and drop events of a scroll area arrive at its viewport, so a filter on LinksList
    // itself would miss them.
    LinksList->viewport()->installEventFilter(this);
    AddBtn = new QPushButton(tr("Add"), this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    AddBtn->setDefault(true);
    CancelBtn = new QPushButton(tr("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(InfoLabel);
    layout->addWidget(LinksList, 1);
    layout->addLayout(buttons);
    resize(560, 360);

    connect(AddBtn, &QPushButton::clicked, this, &TBatchAddForm::AddBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QWidget::close);
}

void TBatchAddForm::showEvent(QShowEvent *event)
{
    setWindowTitle(tr("Add Video Links in Batch"));
    LinksList->clear();
    TSubWindow::showEvent(event);
    LinksList->setFocus();
}

QStringList TBatchAddForm::Lines() const
{
    // Blank lines in the middle stay: "a", a blank line and "b" give three entries. A box holding
    // one line break gives one empty entry, not an empty list.
    QString text = LinksList->toPlainText();
    if (text.isEmpty())
        return {};
    // A final line break does not start another line.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

void TBatchAddForm::AddBtnClick()
{
    const QStringList lines = Lines();
    if (lines.isEmpty()) {
        TMessageBoxes::Error(this, tr("Please add links first."));
        return;
    }
    close();
    if (OnAddLinks)
        OnAddLinks(lines);
}

void TBatchAddForm::AppendDroppedLink(const QString &text)
{
    if (!text.trimmed().isEmpty())
        LinksList->appendPlainText(text);
}

bool TBatchAddForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LinksList->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (drag->mimeData()->hasText() || drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            const QMimeData *mime = drop->mimeData();
            // Text wins over URLs; the URL list is read only when the text is empty.
            QString text = mime->hasText() ? mime->text() : QString();
            if (text.isEmpty() && mime->hasUrls() && !mime->urls().isEmpty())
                text = mime->urls().first().toString();
            AppendDroppedLink(text);
            drop->acceptProposedAction();
            // Returning true ends the handling here; otherwise the box would also insert the
            // dropped text itself.
            return true;
        }
    }
    return TSubWindow::eventFilter(watched, event);
}
