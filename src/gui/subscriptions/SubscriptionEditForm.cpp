/*
 * Edits a copy of one subscription in a dialog and gives the changed copy back, without storing
 * anything itself. The constructor fills the fields from the subscription, and Read does the
 * reverse, turning the fields into a subscription or into a message saying what is wrong. Pressing
 * OK leads to accept, which closes the dialog only if Read succeeds and then replaces FResult, so
 * Result shows the edits from that moment on. Problem runs the same Read on a scratch copy and
 * changes nothing. Empty strings in the subscription stand for the default choices, and the dialog
 * translates them to visible entries and back.
 */
#include "gui/subscriptions/SubscriptionEditForm.h"

#include "core/app/AppCore.h"
#include "core/catalogue/EncodingTemplateDataAccess.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/util/Methods.h"
#include "core/video/TimeRange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// These two entries stand for an empty Format and an empty Convert. Read recognises them by
// comparing the shown text with the same constants, so the text in the list and the constant must
// stay identical.
const QString kUsual = QStringLiteral("(usual)");
const QString kNoConversion = QStringLiteral("Do not convert");

// Picks Text in an editable combo box, adding it when the list lacks it.
void SelectText(QComboBox *box, const QString &text, const QString &empty)
{
    // MatchFixedString ignores case: a stored "MP4" selects an existing "mp4" entry, and Read then
    // returns the spelling of the list.
    const QString shown = text.isEmpty() ? empty : text;
    int i = box->findText(shown, Qt::MatchFixedString);
    if (i < 0) {
        box->addItem(shown);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

// Zero means no limit and gives an empty field, which Read in turn takes as no limit.
QString Clock(qint64 seconds)
{
    return seconds > 0 ? TimeRange::ClockText(seconds) : QString();
}

} // namespace

// FResult starts as a full copy, so what the form does not edit, such as the link and the last
// check, comes back unchanged in Result.
TSubscriptionEditForm::TSubscriptionEditForm(TAppCore &core, const TSubscription &subscription, QWidget *parent)
    : QDialog(parent)
    , FResult(subscription)
{
    setObjectName(QStringLiteral("SubscriptionEditForm"));
    setWindowTitle(tr("Edit subscription"));

    FTitle = new QLineEdit(DisplayText(subscription.Title), this);
    FTitle->setObjectName(QStringLiteral("TitleEdit"));
    FTitle->setPlaceholderText(tr("The playlist's own title"));
    // The link is shown for reading and copying only; Read never takes it from the label.
    auto *link = new QLabel(DisplayText(subscription.Link), this);
    link->setTextInteractionFlags(Qt::TextSelectableByMouse);
    link->setWordWrap(true);

    FFormat = new QComboBox(this);
    FFormat->setObjectName(QStringLiteral("FormatBox"));
    FFormat->addItem(kUsual);
    // Without the data access the list offers just the default and the stored value. Formats with
    // the same text, whatever the case, are listed once.
    if (core.FormatDataAccess)
        for (const TInterfaceFormatPtr &f : core.FormatDataAccess->InterfaceFormats())
            if (FFormat->findText(f->Text(), Qt::MatchFixedString) < 0)
                FFormat->addItem(f->Text());
    // This must follow the filling of the list, otherwise the stored format would be added first
    // as an entry of its own. A format the list no longer offers is added here, so opening the
    // dialog and pressing OK does not lose it.
    SelectText(FFormat, subscription.Format, kUsual);
    FSubtitle = new QLineEdit(subscription.Subtitle, this);
    FSubtitle->setObjectName(QStringLiteral("SubtitleEdit"));
    FSubtitle->setPlaceholderText(tr("Language code such as \"en\"; empty: none"));
    FConvert = new QComboBox(this);
    FConvert->setObjectName(QStringLiteral("ConvertBox"));
    FConvert->addItem(kNoConversion);
    if (core.EncodingTemplateDataAccess)
        for (const TEncodingTemplate &t : core.EncodingTemplateDataAccess->Templates())
            if (FConvert->findText(t.Title, Qt::MatchFixedString) < 0)
                FConvert->addItem(t.Title);
    // A stored template title that is no longer among the templates stays selectable in the same
    // way.
    SelectText(FConvert, subscription.Convert, kNoConversion);

    FFolder = new QLineEdit(subscription.Output, this);
    FFolder->setObjectName(QStringLiteral("FolderEdit"));
    FFolder->setPlaceholderText(tr("The output folder, a sub-folder per playlist"));
    auto *browse = new QPushButton(tr("Browse..."), this);
    browse->setObjectName(QStringLiteral("BrowseBtn"));
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(FFolder, 1);
    folderRow->addWidget(browse);

    auto *choices = new QFormLayout;
    choices->addRow(tr("Link:"), link);
    choices->addRow(tr("Title:"), FTitle);
    choices->addRow(tr("Format:"), FFormat);
    choices->addRow(tr("Subtitles:"), FSubtitle);
    choices->addRow(tr("Conversion:"), FConvert);
    choices->addRow(tr("Folder:"), folderRow);

    const TSubscriptionFilter &f = subscription.Filter;
    auto *filters = new QGroupBox(tr("Download only"), this);
    FNoShorts = new QCheckBox(tr("Leave out Shorts"), filters);
    FNoShorts->setObjectName(QStringLiteral("NoShortsCheck"));
    FNoShorts->setChecked(f.NoShorts);
    FNoLives = new QCheckBox(tr("Leave out live streams"), filters);
    FNoLives->setObjectName(QStringLiteral("NoLivesCheck"));
    FNoLives->setChecked(f.NoLives);
    FMinLength = new QLineEdit(Clock(f.MinSeconds), filters);
    FMinLength->setObjectName(QStringLiteral("MinLengthEdit"));
    FMinLength->setPlaceholderText(QStringLiteral("m:ss"));
    FMaxLength = new QLineEdit(Clock(f.MaxSeconds), filters);
    FMaxLength->setObjectName(QStringLiteral("MaxLengthEdit"));
    FMaxLength->setPlaceholderText(QStringLiteral("h:mm:ss"));
    auto *lengthRow = new QHBoxLayout;
    lengthRow->addWidget(FMinLength);
    lengthRow->addWidget(new QLabel(tr("to"), filters));
    lengthRow->addWidget(FMaxLength);
    FAfterOn = new QCheckBox(tr("Uploaded on or after"), filters);
    FAfterOn->setObjectName(QStringLiteral("AfterCheck"));
    FAfterOn->setChecked(f.After.isValid());
    // A date edit cannot be empty, so today's date fills it when no date is set. Whether the date
    // counts is decided by the check box alone.
    FAfter = new QDateEdit(f.After.isValid() ? f.After : QDate::currentDate(), filters);
    FAfter->setObjectName(QStringLiteral("AfterEdit"));
    FAfter->setCalendarPopup(true);
    FAfter->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The starting state is set by hand because the check box got its state before the connection
    // below existed, so no toggled signal reaches the date field for it.
    FAfter->setEnabled(f.After.isValid());
    connect(FAfterOn, &QCheckBox::toggled, FAfter, &QWidget::setEnabled);
    auto *afterRow = new QHBoxLayout;
    afterRow->addWidget(FAfterOn);
    afterRow->addWidget(FAfter, 1);
    // The list is shown as one line: the words "cat" and "-live" appear as "cat -live". Read hands
    // the whole line to SetOption to be taken apart again.
    FWords = new QLineEdit(f.Words.join(QLatin1Char(' ')), filters);
    FWords->setObjectName(QStringLiteral("WordsEdit"));
    FWords->setPlaceholderText(tr("Words the title has; -word: leave such titles out"));
    auto *filterForm = new QFormLayout(filters);
    filterForm->addRow(FNoShorts);
    filterForm->addRow(FNoLives);
    filterForm->addRow(tr("Length from:"), lengthRow);
    filterForm->addRow(afterRow);
    filterForm->addRow(tr("Title words:"), FWords);

    auto *keep = new QGroupBox(tr("Keep"), this);
    FKeepCount = new QSpinBox(keep);
    FKeepCount->setObjectName(QStringLiteral("KeepCountSpin"));
    FKeepCount->setRange(0, 100000);
    // The special text replaces number and suffix at the minimum, so 0 reads "every file" while 5
    // reads "5 newest files".
    FKeepCount->setSpecialValueText(tr("every file"));
    FKeepCount->setSuffix(tr(" newest files"));
    FKeepCount->setValue(f.KeepCount);
    FKeepDays = new QSpinBox(keep);
    FKeepDays->setObjectName(QStringLiteral("KeepDaysSpin"));
    FKeepDays->setRange(0, 100000);
    // As with the count, the minimum of 0 stands for no limit.
    FKeepDays->setSpecialValueText(tr("any age"));
    FKeepDays->setSuffix(tr(" days"));
    FKeepDays->setValue(f.KeepDays);
    auto *keepForm = new QFormLayout(keep);
    keepForm->addRow(tr("Only the:"), FKeepCount);
    keepForm->addRow(tr("Only of the last:"), FKeepDays);
    auto *keepNote =
        new QLabel(tr("Older files of this subscription go to the trash after a check."), keep);
    keepNote->setWordWrap(true);
    keepForm->addRow(keepNote);

    FError = new QLabel(this);
    FError->setObjectName(QStringLiteral("ErrorLabel"));
    FError->setWordWrap(true);
    FError->setStyleSheet(QStringLiteral("color: #c62828;"));
    // The label stays hidden until accept has a complaint to show, and editing a length or the
    // title words hides it again.
    FError->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(filters);
    layout->addWidget(keep);
    layout->addWidget(FError);
    layout->addWidget(buttons);

    // A field changed: the last complaint no longer holds.
    for (QLineEdit *edit : {FMinLength, FMaxLength, FWords})
        connect(edit, &QLineEdit::textChanged, FError, &QWidget::hide);
    connect(browse, &QPushButton::clicked, this, &TSubscriptionEditForm::BrowseClick);
    connect(buttons, &QDialogButtonBox::accepted, this, &TSubscriptionEditForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only the width has a floor, 560 pixels; the 0 leaves the height at the size hint.
    resize(sizeHint().expandedTo(QSize(560, 0)));
}

void TSubscriptionEditForm::BrowseClick()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("Folder of this subscription"), FFolder->text());
    // Cancelling the dialog gives an empty string, and the folder in the field then stays.
    if (!folder.isEmpty())
        FFolder->setText(folder);
}

// The plain fields are written to the subscription before the filters are checked, so after a
// failure it is half changed. Callers therefore pass a copy and drop it when this returns false.
bool TSubscriptionEditForm::Read(TSubscription &s, QString &problem) const
{
    s.Title = FTitle->text().trimmed();
    s.Format = FFormat->currentText() == kUsual ? QString() : FFormat->currentText();
    s.Subtitle = FSubtitle->text().trimmed();
    s.Convert = FConvert->currentText() == kNoConversion ? QString() : FConvert->currentText();
    s.Output = FFolder->text().trimmed();
    // The filter is built anew rather than changed in place: an unticked date box or a blank
    // length leaves that part as a fresh filter has it, which is how a limit gets removed.
    TSubscriptionFilter f;
    f.NoShorts = FNoShorts->isChecked();
    f.NoLives = FNoLives->isChecked();
    f.KeepCount = FKeepCount->value();
    f.KeepDays = FKeepDays->value();
    if (FAfterOn->isChecked())
        f.After = FAfter->date();
    // A blank field skips SetOption and sets no limit. The chain stops at the first field that is
    // refused, so the message concerns one field even when several are wrong.
    const bool ok = (FMinLength->text().trimmed().isEmpty()
                     || f.SetOption(QStringLiteral("--min-duration"), FMinLength->text(), problem))
                    && (FMaxLength->text().trimmed().isEmpty()
                        || f.SetOption(QStringLiteral("--max-duration"), FMaxLength->text(), problem))
                    && (FWords->text().trimmed().isEmpty()
                        || f.SetOption(QStringLiteral("--title-words"), FWords->text(), problem));
    if (!ok) {
        // The option names mean nothing here: the field's own words.
        problem.replace(QStringLiteral("--min-duration is longer than --max-duration"),
                        tr("The shortest length is longer than the longest"));
        // The single names come after the whole sentence above. Replacing them first would change
        // the words that sentence is searched by, and its own translation would never be used.
        problem.replace(QStringLiteral("--min-duration"), tr("The shortest length"));
        problem.replace(QStringLiteral("--max-duration"), tr("The longest length"));
        problem.replace(QStringLiteral("--title-words"), tr("Title words"));
        return false;
    }
    // The filter is handed over only now that every part of it was accepted.
    s.Filter = f;
    return true;
}

QString TSubscriptionEditForm::Problem() const
{
    // Read needs something to write to; this copy takes the values and is thrown away, so asking
    // for the problem never alters the result.
    TSubscription s = FResult;
    QString problem;
    Read(s, problem);
    return problem;
}

void TSubscriptionEditForm::accept()
{
    TSubscription s = FResult;
    QString problem;
    if (!Read(s, problem)) {
        // Returning without QDialog::accept keeps the dialog open with all input in place and
        // sends no accepted signal.
        FError->setText(problem);
        FError->show();
        return;
    }
    // The result must be in place before QDialog::accept, because that call emits accepted and the
    // handler in the subscriptions window reads Result at once.
    FResult = s;
    QDialog::accept();
}
