/*
 * Gathers offered links in FOffered and shows them as one question until a button answers it.
 * Offer adds to the pending links and shows the bar; both buttons go through Clear, which empties
 * the list and hides the bar.
 */
#include "gui/window/ClipboardBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TClipboardBar::TClipboardBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ClipboardBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    Text = new QLabel(this);
    Text->setObjectName(QStringLiteral("ClipboardBarText"));
    Text->setTextFormat(Qt::PlainText);
    AddBtn = new QPushButton(tr("&Add"), this);
    AddBtn->setObjectName(QStringLiteral("ClipboardAddBtn"));
    DismissBtn = new QPushButton(tr("&Dismiss"), this);
    DismissBtn->setObjectName(QStringLiteral("ClipboardDismissBtn"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 6, 4);
    layout->addWidget(Text, 1);
    layout->addWidget(AddBtn);
    layout->addWidget(DismissBtn);
    connect(AddBtn, &QPushButton::clicked, this, [this] {
        // Copied first because Clear empties FOffered. The bar is already empty and hidden when
        // OnAdd runs, so links offered during that call are kept.
        const QStringList links = FOffered;
        Clear();
        if (OnAdd)
            OnAdd(links);
    });
    connect(DismissBtn, &QPushButton::clicked, this, &TClipboardBar::Clear);
    hide();
}

QString TClipboardBar::Question(int count)
{
    return count == 1 ? tr("Add 1 copied link?") : tr("Add %1 copied links?").arg(count);
}

void TClipboardBar::Offer(const QStringList &links)
{
    // Order of arrival is kept: offering a, b and then b, c leaves a, b, c, and the question
    // counts 3.
    for (const QString &link : links)
        if (!FOffered.contains(link))
            FOffered.append(link);
    if (FOffered.isEmpty())
        return;
    Text->setText(Question(int(FOffered.size())));
    Text->setToolTip(FOffered.join(QLatin1Char('\n')));
    show();
}

void TClipboardBar::Clear()
{
    FOffered.clear();
    hide();
}
