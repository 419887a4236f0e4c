/*
 * Lets the user set a time range, an audio language and extra subtitles for one video. ShowChoices
 * must come first: it stores the duration, copies the video's present choices and hides the
 * controls that offer nothing to choose. Each change of the range text runs RangeEdited, which
 * explains the range and switches OK on or off. OK writes the controls into FChoices, which the
 * caller reads through Choices; Cancel leaves FChoices as ShowChoices set it.
 */
#include "gui/dialogs/MediaChoicesForm.h"

#include "core/video/AudioLanguages.h"
#include "core/video/TimeRange.h"
#include "gui/widgets/VisibleCheckStyle.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TMediaChoicesForm::TMediaChoicesForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MediaChoicesForm"));
    setWindowTitle(tr("Range and Audio"));
    RangeEdit = new QLineEdit(this);
    RangeEdit->setObjectName(QStringLiteral("RangeEdit"));
    RangeEdit->setPlaceholderText(tr("whole video, or e.g. 1:00-2:30"));
    RangeEdit->setMaxLength(40);
    RangeNote = new QLabel(this);
    RangeNote->setObjectName(QStringLiteral("RangeNote"));
    RangeNote->setWordWrap(true);
    RangeNote->setTextFormat(Qt::PlainText);
    AudioList = new QComboBox(this);
    AudioList->setObjectName(QStringLiteral("AudioList"));
    AudioLabel = new QLabel(tr("Audio:"), this);
    MoreSubtitlesList = new QListWidget(this);
    MoreSubtitlesList->setObjectName(QStringLiteral("MoreSubtitlesList"));
    TVisibleCheckStyle::Apply(MoreSubtitlesList);
    MoreSubtitlesList->setToolTip(tr("Embedded after the row's subtitle (MP4, MKV and WebM files)"));
    MoreSubtitlesLabel = new QLabel(tr("Also embed:"), this);

    auto *form = new QFormLayout;
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    form->addRow(new QLabel(tr("Range:"), this), RangeEdit);
    form->addRow(QString(), RangeNote);
    form->addRow(AudioLabel, AudioList);
    form->addRow(MoreSubtitlesLabel, MoreSubtitlesList);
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
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Stays as constructed when the text is blank, which stands for the whole video. Text that
        // can't be parsed leaves the dialog open and FChoices untouched.
        TTimeRange range;
        QString problem;
        const QString text = RangeEdit->text().trimmed();
        if (!text.isEmpty() && !TimeRange::Parse(text, range, problem))
            return;
        FChoices.Range = range;
        // A hidden list offers no choice, so the language is stored empty. Visibility has to be
        // read before accept(), because hiding the dialog makes isVisible() false for its children
        // too.
        FChoices.AudioLanguage = AudioList->isVisible() ? AudioList->currentData().toString() : QString();
        FChoices.MoreSubtitles.clear();
        for (int i = 0; MoreSubtitlesList->isVisible() && i < MoreSubtitlesList->count(); ++i)
            if (MoreSubtitlesList->item(i)->checkState() == Qt::Checked)
                FChoices.MoreSubtitles << MoreSubtitlesList->item(i)->data(Qt::UserRole).toString();
        accept();
    });
}

void TMediaChoicesForm::ShowChoices(const TVideoInfo &video, const TLangCodeList &known, const QStringList &preferred)
{
    // Set before the range text, because setText can run RangeEdited, which measures the range
    // against this duration.
    FDuration = video.Duration;
    FChoices = video.Media;
    RangeEdit->setText(TimeRange::Text(video.Media.Range));
    // Called directly as well, because setText sends no signal when the text is unchanged, and the
    // note would then still show the previous video's duration.
    RangeEdited();
    AudioList->clear();
    const QStringList languages = AudioLanguages::LanguagesOf(video.AudioTracks);
    const QString fallback = AudioLanguages::DefaultLanguage(video.AudioTracks, preferred);
    // The first row carries an empty string as data, so picking it stores no fixed language; its
    // label only names the one that would be used.
    AudioList->addItem(tr("Default (%1)")
                           .arg(AudioLanguages::DisplayName(fallback, video.AudioTracks, known)),
                       QString());
    for (const QString &lang : languages)
        AudioList->addItem(AudioLanguages::DisplayName(lang, video.AudioTracks, known), lang);
    // A language no longer offered gives -1 and falls back to row 0. With the languages en and de
    // in that order, the rows are default, en, de, and a stored de selects row 2.
    const int chosen = AudioList->findData(video.Media.AudioLanguage);
    AudioList->setCurrentIndex(chosen > 0 ? chosen : 0);
    // One language: nothing to choose, no control.
    const bool several = languages.size() > 1;
    AudioList->setVisible(several);
    AudioLabel->setVisible(several);

    // Further languages go with a chosen subtitle; each language once, by its name.
    MoreSubtitlesList->clear();
    const TSubtitleItem rowSubtitle = video.SelectedSubtite();
    if (!rowSubtitle.Code.isEmpty()) {
        for (const TSubtitleItem &item : video.Subtitles) {
            // The row's own subtitle is left out since it is embedded anyway. Case is ignored, so
            // "EN" and "en" count as the same code.
            if (item.Code.isEmpty() || item.Code.compare(rowSubtitle.Code, Qt::CaseInsensitive) == 0)
                continue;
            auto *entry = new QListWidgetItem(item.DisplayName.isEmpty() ? item.Code : item.DisplayName, MoreSubtitlesList);
            entry->setData(Qt::UserRole, item.Code);
            // Without the selectable flag an entry can be ticked but not highlighted.
            entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            const bool on = std::any_of(video.Media.MoreSubtitles.cbegin(), video.Media.MoreSubtitles.cend(),
                                        [&item](const QString &c) { return c.compare(item.Code, Qt::CaseInsensitive) == 0; });
            entry->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    }
    const bool more = MoreSubtitlesList->count() > 0;
    MoreSubtitlesList->setVisible(more);
    MoreSubtitlesLabel->setVisible(more);
    if (more) {
        // Room for a few entries without a scroll bar, never a long list.
        const int rows = qMin(MoreSubtitlesList->count(), 5);
        // The first row's height stands for the others. At 20 pixels a row and a frame of 1, three
        // entries give 20 * 3 + 2 * 1 + 4 = 66; nine entries are sized as five and scroll.
        MoreSubtitlesList->setFixedHeight(MoreSubtitlesList->sizeHintForRow(0) * rows + 2 * MoreSubtitlesList->frameWidth() + 4);
    }
    adjustSize();
}

void TMediaChoicesForm::RangeEdited()
{
    // Tries the cases in order: blank text, text that can't be parsed, a range that doesn't suit
    // the duration, a usable range. In the second case the branch is empty because Parse takes
    // note as its message argument. For a usable range, a negative start is shown as zero and a
    // negative end as "the end".
    const QString text = RangeEdit->text().trimmed();
    QString note;
    TTimeRange range;
    if (text.isEmpty())
        note = FDuration > 0 ? tr("The whole video (%1).").arg(TimeRange::ClockText(FDuration))
                             : tr("The whole video.");
    else if (!TimeRange::Parse(text, range, note))
        ;
    else if (const QString problem = TimeRange::Problem(range, FDuration); !problem.isEmpty())
        note = problem;
    else
        note = tr("From %1 to %2.")
                   .arg(TimeRange::ClockText(qMax<qint64>(range.Start, 0)),
                        range.End < 0 ? tr("the end") : TimeRange::ClockText(range.End));
    // The label is set before the test below, which hands note to Parse again and could change it.
    RangeNote->setText(note);
    const bool ok = text.isEmpty() || (TimeRange::Parse(text, range, note) && TimeRange::Problem(range, FDuration).isEmpty());
    OkBtn->setEnabled(ok);
}
