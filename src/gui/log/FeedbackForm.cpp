/*
 * Collects an email address and a message and sends them together with a zip file through
 * FController. ShowFor stores the file's path and opens the dialog; SendFeedback checks the
 * configuration and the inputs, then starts FSendJob; SendDone reports the outcome and emits Sent.
 * ShowFeedbackProgressWindow brackets the send: it disables the dialog while the shared progress
 * window is up and enables it again afterwards.
 */
#include "gui/log/FeedbackForm.h"

#include "gui/dialogs/ProgressForm.h"
#include "core/feedback/FeedbackController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>


TFeedbackForm::TFeedbackForm(TAppCore &Core)
    : TSubWindow(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                 | Qt::WindowCloseButtonHint),
      FCore(Core), FController(std::make_unique<TFeedbackController>(Core))
{
    setObjectName(QStringLiteral("FeedbackForm"));
    setWindowTitle(tr("Feedback"));

    auto *emailLabel = new QLabel(tr("Your email:"), this);
    EmailEdit = new QLineEdit(this);
    EmailEdit->setObjectName(QStringLiteral("EmailEdit"));
    emailLabel->setBuddy(EmailEdit);
    auto *messageLabel = new QLabel(tr("Your message:"), this);
    MessageEdit = new QPlainTextEdit(this);
    MessageEdit->setObjectName(QStringLiteral("MessageEdit"));
    messageLabel->setBuddy(MessageEdit);
    CancelBtn = new QPushButton(tr("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    SendBtn = new QPushButton(tr("Send"), this);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    for (QPushButton *b : {CancelBtn, SendBtn})
        b->setMinimumWidth(90);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(SendBtn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(4);
    layout->addWidget(emailLabel);
    layout->addWidget(EmailEdit);
    layout->addSpacing(6);
    layout->addWidget(messageLabel);
    layout->addWidget(MessageEdit, 1);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    connect(SendBtn, &QPushButton::clicked, this, &TFeedbackForm::SendBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TFeedbackForm::CancelBtnClick);

    setFixedSize(645, 309);
}

// Defined here, where TFeedbackController is a complete type, as unique_ptr needs for deleting it.
TFeedbackForm::~TFeedbackForm() = default;

// The pointer is borrowed, not owned, so the window must outlive its use here. Null is accepted:
// sending then works without a progress window.
void TFeedbackForm::SetProgressForm(TProgressForm *progress)
{
    FProgress = progress;
}

void TFeedbackForm::ShowFor(const QString &tempZipFilePath)
{
    // Stored only; the path is read when the user presses Send.
    TempZipFilePath = tempZipFilePath;
    ShowOverMain();
}

void TFeedbackForm::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, for example on a restore after minimizing.
    // Clearing the fields then would lose a half-written message, so only a show by the program
    // starts afresh.
    if (!event->spontaneous()) {
        EmailEdit->clear();
        MessageEdit->clear();
        EmailEdit->setFocus();
    }
    TSubWindow::showEvent(event);
}

void TFeedbackForm::ShowFeedbackProgressWindow(bool show, const QString &text, bool abortEnabled, bool marquee)
{
    if (show) {
        setEnabled(false);
        if (FProgress) {
            FProgress->SetText(text);
            FProgress->SetAbortEnabled(abortEnabled);
            FProgress->SetMarquee(marquee);
            FProgress->show();
            FProgress->raise();
        }
        return;
    }
    if (FProgress) {
        // Finish does not touch the marquee flag, and the window is shared, so the next operation
        // would start with a busy bar.
        FProgress->SetMarquee(false);
        FProgress->Finish();
    }
    setEnabled(true);
    raise();
    activateWindow();
}

void TFeedbackForm::CancelBtnClick()
{
    close();
}

void TFeedbackForm::SendBtnClick()
{
    SendFeedback();
}

void TFeedbackForm::SendFeedback()
{
    // Comes before the check of the inputs, so nobody is asked to correct a message that could not
    // be sent anyway.
    if (!FController->IsConfigured()) {
        Prompts.Error(this, tr("Error"), TFeedbackController::NotConfiguredText());
        return;
    }
    const QString email = EmailEdit->text();
    const QString message = MessageEdit->toPlainText();
    const QString problem = TFeedbackController::CheckInputs(email, message);
    if (!problem.isEmpty()) {
        Prompts.Error(this, tr("Error"), problem);
        return;
    }
    // Assigning a new job below destroys the old one, so a job that is still running must not be
    // replaced.
    if (FSendJob && FSendJob->IsRunning())
        return;
    // Abort is off because this form offers no way to cancel, and the bar is a marquee because no
    // amount sent is reported.
    ShowFeedbackProgressWindow(true, tr("Sending..."), false, true);
    // The dialog stays painted while the archive goes out; the answer is shown when it comes.
    FSendJob = std::make_unique<TResultJob<bool>>();
    // Connected before Start, so that an early finish is not missed. HasResult is tested first: a
    // job that ended without a result counts as not sent.
    connect(FSendJob.get(), &TJob::Finished, this, [this] { SendDone(FSendJob->HasResult() && FSendJob->Result()); });
    FSendJob->Start(FController->Send(TempZipFilePath, email, message));
}

void TFeedbackForm::SendDone(bool sent)
{
    // Done before any prompt, so the message belongs to a dialog that is enabled and in front
    // again.
    ShowFeedbackProgressWindow(false);
    if (sent) {
        Prompts.Info(this, tr("Success"), tr("Thank you for your feedback!"));
        close();
    } else {
        Prompts.Error(this, tr("Error"),
                      tr("There was a problem while sending your feedback. Please try again later."));
    }
    // Emitted after a failure too, despite the name. In that case the dialog stays open with its
    // text, ready for another try.
    Q_EMIT Sent();
}
