/*
 * Dialog for choosing which part of a video to take and in which audio language. ShowChoices fills
 * the controls from a video and has to run before the dialog is shown for it. Each edit of the
 * range goes through RangeEdited, which explains the text in the note and enables OK only for a
 * usable range. Accepting writes the controls back to FChoices; cancelling leaves there what
 * ShowChoices put in.
 */
#include "MediaChoices.h"

#include "media/AudioLanguages.h"
#include "media/TimeRange.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMediaChoicesForm::TMediaChoicesForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MediaChoicesForm"));
    setWindowTitle(QStringLiteral("Range and Audio"));
    RangeEdit = new QLineEdit(this);
    RangeEdit->setObjectName(QStringLiteral("RangeEdit"));
    RangeEdit->setPlaceholderText(QStringLiteral("whole video, or e.g. 1:00-2:30"));
    RangeEdit->setMaxLength(40);
    RangeNote = new QLabel(this);
    RangeNote->setObjectName(QStringLiteral("RangeNote"));
    RangeNote->setWordWrap(true);
    RangeNote->setTextFormat(Qt::PlainText);
    AudioList = new QComboBox(this);
    AudioList->setObjectName(QStringLiteral("AudioList"));
    AudioLabel = new QLabel(QStringLiteral("Audio:"), this);

    auto *form = new QFormLayout;
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    form->addRow(new QLabel(QStringLiteral("Range:"), this), RangeEdit);
    form->addRow(QString(), RangeNote);
    form->addRow(AudioLabel, AudioList);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OkBtn = buttons->button(QDialogButtonBox::Ok);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(buttons);
    setMinimumWidth(380);

    connect(RangeEdit, &QLineEdit::textChanged, this, &TMediaChoicesForm::RangeEdited);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The text is parsed again because RangeEdited keeps no result. An empty field skips the parse
    // and stores the default-constructed range. Whether the range fits the duration is not tested
    // here; the disabled OK button covers that.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        TTimeRange range;
        QString problem;
        const QString text = RangeEdit->text().trimmed();
        if (!text.isEmpty() && !TimeRange::Parse(text, range, problem))
            return;
        FChoices.Range = range;
        // A hidden list means there was no choice of language, so the stored language becomes
        // empty, the same value the Default entry carries.
        FChoices.AudioLanguage = AudioList->isVisible() ? AudioList->currentData().toString() : QString();
        accept();
    });
}

void TMediaChoicesForm::ShowChoices(const TVideoInfo &video, const TLangCodeList &known, const QStringList &preferred)
{
    // Set before the text, because setText can run RangeEdited through textChanged, and that reads
    // FDuration.
    FDuration = video.Duration;
    FChoices = video.Media;
    RangeEdit->setText(TimeRange::Text(video.Media.Range));
    // Called directly as well, since setText emits nothing when the text stays the same, while the
    // duration may be another video's.
    RangeEdited();
    AudioList->clear();
    const QStringList languages = AudioLanguages::LanguagesOf(video.AudioTracks);
    const QString fallback = AudioLanguages::DefaultLanguage(video.AudioTracks, preferred);
    AudioList->addItem(QStringLiteral("Default (%1)")
                           .arg(AudioLanguages::DisplayName(fallback, video.AudioTracks, known)),
                       QString());
    for (const QString &lang : languages)
        AudioList->addItem(AudioLanguages::DisplayName(lang, video.AudioTracks, known), lang);
    const int chosen = AudioList->findData(video.Media.AudioLanguage);
    // A language this video lacks gives -1 and falls back to entry 0, the default. With "de" and
    // "en" listed, a stored "en" is entry 2.
    AudioList->setCurrentIndex(chosen > 0 ? chosen : 0);
    // One language: nothing to choose, no control.
    const bool several = languages.size() > 1;
    AudioList->setVisible(several);
    AudioLabel->setVisible(several);
    adjustSize();
}

// A parse failure leaves its explanation in note, which is why that branch is empty. A negative
// Start is shown as 0 and a negative End as "the end".
void TMediaChoicesForm::RangeEdited()
{
    const QString text = RangeEdit->text().trimmed();
    QString note;
    TTimeRange range;
    if (text.isEmpty())
        note = FDuration > 0 ? QStringLiteral("The whole video (%1).").arg(TimeRange::ClockText(FDuration))
                             : QStringLiteral("The whole video.");
    else if (!TimeRange::Parse(text, range, note))
        ;
    else if (const QString problem = TimeRange::Problem(range, FDuration); !problem.isEmpty())
        note = problem;
    else
        note = QStringLiteral("From %1 to %2.")
                   .arg(TimeRange::ClockText(qMax<qint64>(range.Start, 0)),
                        range.End < 0 ? QStringLiteral("the end") : TimeRange::ClockText(range.End));
    RangeNote->setText(note);
    // Parsing again may overwrite note, which does no harm as the label already has its text.
    // Empty text is accepted without a parse because it means the whole video.
    const bool ok = text.isEmpty() || (TimeRange::Parse(text, range, note) && TimeRange::Problem(range, FDuration).isEmpty());
    OkBtn->setEnabled(ok);
}
