// The settings' Program page: the engine program to run, the clipboard and the desktop's
// notices.
#include "gui/settings/SettingsForm.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *ProgramFieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QWidget *TSettingsForm::CreateProgramPage()
{
    auto *page = new QWidget;
    EnginePathEdit = new QLineEdit(page);
    EnginePathEdit->setObjectName(QStringLiteral("EnginePathEdit"));
    EnginePathEdit->setPlaceholderText(QStringLiteral("The engine that comes with the program"));
    EnginePathEdit->setToolTip(QStringLiteral("The yt-dlp or youtube-dl program to run; empty for the program's own"));
    EnginePathBrowseBtn = new QToolButton(page);
    EnginePathBrowseBtn->setObjectName(QStringLiteral("EnginePathBrowseBtn"));
    EnginePathBrowseBtn->setText(QStringLiteral("..."));
    EnginePathBrowseBtn->setToolTip(QStringLiteral("Choose the engine program"));
    connect(EnginePathBrowseBtn, &QToolButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Download engine"), EnginePathEdit->text());
        if (!chosen.isEmpty())
            EnginePathEdit->setText(chosen);
    });
    WatchClipboardBtn = new QCheckBox(QStringLiteral("Watch the clipboard"), page);
    WatchClipboardBtn->setObjectName(QStringLiteral("WatchClipboardBtn"));
    WatchClipboardBtn->setToolTip(QStringLiteral("Offer the links you copy in a bar of the main window"));
    NotifyBatchEndBtn = new QCheckBox(QStringLiteral("Notify when a batch of downloads ends"), page);
    NotifyBatchEndBtn->setObjectName(QStringLiteral("NotifyBatchEndBtn"));
    NotifyFailureBtn = new QCheckBox(QStringLiteral("Notify when a download fails"), page);
    NotifyFailureBtn->setObjectName(QStringLiteral("NotifyFailureBtn"));
    NotifySubscriptionBtn = new QCheckBox(QStringLiteral("Notify about new videos of subscriptions"), page);
    NotifySubscriptionBtn->setObjectName(QStringLiteral("NotifySubscriptionBtn"));

    auto *engineRow = new QHBoxLayout;
    engineRow->setSpacing(4);
    engineRow->addWidget(EnginePathEdit, 1);
    engineRow->addWidget(EnginePathBrowseBtn);
    auto *form = new QFormLayout;
    form->setHorizontalSpacing(12);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(ProgramFieldLabel(QStringLiteral("Engine program:"), page), engineRow);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addLayout(form);
    layout->addWidget(WatchClipboardBtn);
    layout->addWidget(NotifyBatchEndBtn);
    layout->addWidget(NotifyFailureBtn);
    layout->addWidget(NotifySubscriptionBtn);
    layout->addStretch(1);
    return page;
}

