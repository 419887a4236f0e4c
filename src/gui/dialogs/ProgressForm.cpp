/*
 * Builds a small fixed-size window with a text, an Abort button and a bar whose state is held in
 * FMarquee, FPosition and FMax. The setters for the bar store their values and go through
 * ApplyBar, which turns that state into the widget's range and value. Finish raises FFinishing
 * around close(), and closeEvent ignores a close without that flag; an accepted close resets the
 * text, the position and Abort for the next operation.
 */
#include "gui/dialogs/ProgressForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TProgressForm::TProgressForm()
    : TSubWindow(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(tr("Progress"));
    // The operation that shows this window re-enables the main window itself.
    SetEnablesMainOnClose(false);
    // Only Abort ends what the window shows.
    SetClosesOnEscape(false);

    ProgressLabel = new QLabel(this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressLabel->setTextFormat(Qt::PlainText);
    ProgressLabel->setMinimumWidth(280);
    AbortBtn = new QPushButton(tr("Abort"), this);
    AbortBtn->setObjectName(QStringLiteral("AbortBtn"));
    AbortBtn->setCursor(Qt::PointingHandCursor);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedHeight(14);

    auto *top = new QHBoxLayout;
    top->addWidget(ProgressLabel, 1);
    top->addWidget(AbortBtn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(ProgressBar);

    setFixedSize(sizeHint().expandedTo(QSize(419, 58)));
    ApplyBar();

    // OnAbort is looked up at each click, so it may be set or replaced after construction; while
    // it is empty a click does nothing.
    connect(AbortBtn, &QPushButton::clicked, this, [this] {
        if (OnAbort)
            OnAbort();
    });
}

void TProgressForm::SetText(const QString &text)
{
    ProgressLabel->setText(text);
}

QString TProgressForm::Text() const
{
    return ProgressLabel->text();
}

void TProgressForm::SetAbortEnabled(bool enabled)
{
    AbortBtn->setEnabled(enabled);
}

// In marquee mode the numbers are only stored; they show once SetMarquee(false) applies them.
void TProgressForm::SetBar(int position, int max)
{
    FMax = max;
    FPosition = position;
    ApplyBar();
}

void TProgressForm::SetMarquee(bool marquee)
{
    FMarquee = marquee;
    ApplyBar();
}

void TProgressForm::ApplyBar()
{
    if (FMarquee) {
        // A range of 0..0 is the busy (marquee) look.
        ProgressBar->setRange(0, 0);
        return;
    }
    // A zero maximum would also mean "busy"; keep an empty bar instead.
    ProgressBar->setRange(0, FMax > 0 ? FMax : 1);
    // QProgressBar ignores a value outside its range, so the position is clamped: 120 of 100 shows
    // as a full bar.
    ProgressBar->setValue(qBound(0, FPosition, FMax > 0 ? FMax : 1));
}

void TProgressForm::Finish()
{
    FFinishing = true;
    close();
    FFinishing = false;
}

void TProgressForm::closeEvent(QCloseEvent *event)
{
    if (!FFinishing) {
        event->ignore();
        return;
    }
    TSubWindow::closeEvent(event);
    // FMax and FMarquee keep their values, so an operation that used the marquee has to turn it
    // off itself.
    ProgressLabel->clear();
    FPosition = 0;
    ApplyBar();
    AbortBtn->setEnabled(true);
}
