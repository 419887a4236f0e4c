// The settings' Program page: the engine program to run and how it treats sites, the
// clipboard and the desktop's notices.
#include "gui/settings/SettingsForm.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Plain text is forced because a QLabel otherwise guesses the format, and a caption that looks
// like markup would be rendered instead of shown literally.
QLabel *ProgramFieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Both bounds are inclusive, and the box clamps a value set from code as well as a typed one. The
// name must be Latin-1; it becomes the object name, by which findChild and style sheets reach the
// box.
QSpinBox *ProgramNumberBox(QWidget *parent, const char *name, int minimum, int maximum)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumWidth(110);
    return box;
}

} // namespace

QWidget *TSettingsForm::CreateProgramPage()
{
    // The page is made without a parent, so it belongs to whoever receives it from this method.
    // The fields take the page as parent and are deleted with it, which leaves the member pointers
    // valid only as long as the page lives.
    auto *page = new QWidget;
    EnginePathEdit = new QLineEdit(page);
    EnginePathEdit->setObjectName(QStringLiteral("EnginePathEdit"));
    EnginePathEdit->setPlaceholderText(tr("The engine that comes with the program"));
    EnginePathEdit->setToolTip(tr("The yt-dlp or youtube-dl program to run; empty for the program's own"));
    EnginePathBrowseBtn = new QToolButton(page);
    EnginePathBrowseBtn->setObjectName(QStringLiteral("EnginePathBrowseBtn"));
    EnginePathBrowseBtn->setText(tr("..."));
    EnginePathBrowseBtn->setToolTip(tr("Choose the engine program"));
    // The dialog opens at the path now in the field. Cancelling returns an empty string, which
    // must not overwrite the path already entered.
    connect(EnginePathBrowseBtn, &QToolButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, tr("Download engine"), EnginePathEdit->text());
        if (!chosen.isEmpty())
            EnginePathEdit->setText(chosen);
    });
    WatchClipboardBtn = new QCheckBox(tr("Watch the clipboard"), page);
    WatchClipboardBtn->setObjectName(QStringLiteral("WatchClipboardBtn"));
    WatchClipboardBtn->setToolTip(tr("Offer the links you copy in a bar of the main window"));
    NotifyBatchEndBtn = new QCheckBox(tr("Notify when a batch of downloads ends"), page);
    NotifyBatchEndBtn->setObjectName(QStringLiteral("NotifyBatchEndBtn"));
    NotifyFailureBtn = new QCheckBox(tr("Notify when a download fails"), page);
    NotifyFailureBtn->setObjectName(QStringLiteral("NotifyFailureBtn"));
    NotifySubscriptionBtn = new QCheckBox(tr("Notify about new videos of subscriptions"), page);
    NotifySubscriptionBtn->setObjectName(QStringLiteral("NotifySubscriptionBtn"));

    ImpersonateBtn = new QCheckBox(tr("Pass for a browser (impersonation) on sites that let only browsers in"), page);
    ImpersonateBtn->setObjectName(QStringLiteral("ImpersonateBtn"));
    SitePacingEdit = new QLineEdit(page);
    SitePacingEdit->setObjectName(QStringLiteral("SitePacingEdit"));
    // The limit also cuts text put in with setText, so a longer stored value would be shown
    // shortened.
    SitePacingEdit->setMaxLength(2000);
    SitePacingEdit->setToolTip(tr(
        "How gently each site is treated, as \"site: key=value ...\" entries separated by \";\". Keys: runs (downloads "
        "at once), requests (seconds between the engine's requests), interval and max-interval (seconds before each "
        "download). \"*\" is every site."));
    // Setting 5 here would leave 3 in the box, and a negative number would leave 0.
    AutoRetriesEdit = ProgramNumberBox(page, "AutoRetriesEdit", 0, 3);
    AutoRetriesEdit->setToolTip(tr("How often a download that failed for a passing reason (a dropped "
                                               "connection, a time-out, a server error) is tried again by itself."));

    // The row layouts need no parent of their own: addRow hands them to the form, and addLayout
    // hands the form to the page's layout.
    auto *engineRow = new QHBoxLayout;
    engineRow->setSpacing(4);
    engineRow->addWidget(EnginePathEdit, 1);
    engineRow->addWidget(EnginePathBrowseBtn);
    auto *form = new QFormLayout;
    form->setHorizontalSpacing(12);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Set explicitly because the default depends on the desktop style, and some styles keep fields
    // at their size hint, which is narrow for a path or a pacing list.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(ProgramFieldLabel(tr("Engine program:"), page), engineRow);
    form->addRow(ProgramFieldLabel(tr("Site pacing:"), page), SitePacingEdit);
    auto *retriesRow = new QHBoxLayout;
    retriesRow->addWidget(AutoRetriesEdit);
    // The stretch takes the spare width; without it the number box would grow across the whole
    // row.
    retriesRow->addStretch(1);
    form->addRow(ProgramFieldLabel(tr("Automatic retries:"), page), retriesRow);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addLayout(form);
    layout->addWidget(ImpersonateBtn);
    layout->addWidget(WatchClipboardBtn);
    layout->addWidget(NotifyBatchEndBtn);
    layout->addWidget(NotifyFailureBtn);
    layout->addWidget(NotifySubscriptionBtn);
    // Spare height collects here, so the rows stay together at the top when the window is taller
    // than the page needs.
    layout->addStretch(1);
    return page;
}

