/*
 * Builds the media entries, fills them from the settings in Show and writes them back in Save. In
 * between, the preset list and the template field follow each other: PresetChosen puts a preset
 * into the field, and TemplateEdited selects the matching list entry and renews the example. Show
 * has to come before Save, or the widgets' initial values would replace the stored ones.
 */
#include "gui/settings/MediaSettingsBox.h"

#include "core/download/NameTemplate.h"
#include "core/util/Methods.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QLabel *Label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

} // namespace

TMediaSettingsBox::TMediaSettingsBox(QFormLayout *downloadsForm, QWidget *downloadsPage)
    : QObject(downloadsPage)
{
    // Created without a parent, so it belongs to whoever puts it into a window. This object is a
    // child of downloadsPage.
    FilesPage = new QWidget;
    FilesPage->setObjectName(QStringLiteral("FilesPage"));
    QWidget *page = FilesPage;
    NameTemplateList = new QComboBox(page);
    NameTemplateList->setObjectName(QStringLiteral("NameTemplateList"));
    for (const NameTemplate::TPreset &p : NameTemplate::Presets())
        NameTemplateList->addItem(p.Label, p.Template);
    // Has to stay last and keep empty data: TemplateEdited finds it as count() - 1, and
    // PresetChosen knows it by the empty text.
    NameTemplateList->addItem(tr("Custom"), QString());
    NameTemplateList->setMinimumWidth(200);
    NameTemplateEdit = new QLineEdit(page);
    NameTemplateEdit->setObjectName(QStringLiteral("NameTemplateEdit"));
    // The limit holds for setText as well, so a longer stored template is cut when shown.
    NameTemplateEdit->setMaxLength(255);
    NameTemplateEdit->setPlaceholderText(QStringLiteral("%(uploader)s - %(title)s"));
    NameTemplateEdit->setToolTip(tr("Fields: %(title)s, %(uploader)s, %(channel)s, %(upload_date)s, "
                                                "%(id)s, %(playlist_title)s, %(playlist_index)02d"));
    NameExampleLabel = new QLabel(page);
    NameExampleLabel->setObjectName(QStringLiteral("NameExampleLabel"));
    NameExampleLabel->setTextFormat(Qt::PlainText);
    NameExampleLabel->setEnabled(false); // a hint, drawn in the look's muted text colour

    ExactCutsBtn = new QCheckBox(tr("Exact cuts (slower, re-encodes)"), page);
    ExactCutsBtn->setObjectName(QStringLiteral("ExactCutsBtn"));
    WriteMetadataBtn = new QCheckBox(tr("Write metadata into files"), downloadsPage);
    WriteMetadataBtn->setObjectName(QStringLiteral("WriteMetadataBtn"));
    WriteMetadataBtn->setToolTip(tr("Title, artist, date, description, chapters and cover picture"));
    SplitChaptersBtn = new QCheckBox(tr("Split by chapters"), page);
    SplitChaptersBtn->setObjectName(QStringLiteral("SplitChaptersBtn"));
    SplitChaptersBtn->setToolTip(tr("One file per chapter, in a folder named after the video"));
    SubtitleFileList = new QComboBox(page);
    SubtitleFileList->setObjectName(QStringLiteral("SubtitleFileList"));
    // The position in the list is the number stored in the settings, 0 to 2, so a new order would
    // change the meaning of saved values. The same holds for SponsorList.
    SubtitleFileList->addItems({tr("In the video"), tr("In the video and as an .srt file"),
                                tr("Only as an .srt file")});
    SubtitleFileList->setMinimumWidth(200);
    SponsorList = new QComboBox(page);
    SponsorList->setObjectName(QStringLiteral("SponsorList"));
    SponsorList->addItems({tr("Keep"), tr("Mark as chapters"), tr("Remove")});
    SponsorCategoriesEdit = new QLineEdit(page);
    SponsorCategoriesEdit->setObjectName(QStringLiteral("SponsorCategoriesEdit"));
    SponsorCategoriesEdit->setPlaceholderText(QStringLiteral("sponsor,selfpromo,intro"));

    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    nameRow->addWidget(NameTemplateList);
    nameRow->addWidget(NameTemplateEdit, 1);
    auto *subtitleRow = new QHBoxLayout;
    subtitleRow->addWidget(SubtitleFileList);
    subtitleRow->addStretch(1);
    auto *sponsorRow = new QHBoxLayout;
    sponsorRow->setSpacing(8);
    sponsorRow->addWidget(SponsorList);
    sponsorRow->addWidget(SponsorCategoriesEdit, 1);

    downloadsForm->addRow(WriteMetadataBtn);
    auto *form = new QFormLayout(page);
    form->setContentsMargins(16, 16, 16, 16);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(Label(tr("File name:"), page), nameRow);
    // The empty label keeps the example in the field column, right under the file name.
    form->addRow(Label(QString(), page), NameExampleLabel);
    form->addRow(Label(tr("Subtitle:"), page), subtitleRow);
    form->addRow(Label(tr("Sponsor segments:"), page), sponsorRow);
    form->addRow(SplitChaptersBtn);
    form->addRow(ExactCutsBtn);

    // activated comes only from the user's choice. The setCurrentIndex call in TemplateEdited does
    // not raise it, so the two handlers do not call each other in a circle.
    connect(NameTemplateList, &QComboBox::activated, this, &TMediaSettingsBox::PresetChosen);
    connect(NameTemplateEdit, &QLineEdit::textChanged, this, &TMediaSettingsBox::TemplateEdited);
}

// setText already leads to TemplateEdited when the text changes. The direct call covers the other
// cases: the same preset again, or Custom, which leaves the text alone. If that text is still a
// preset's, the list goes back to that preset.
void TMediaSettingsBox::PresetChosen(int index)
{
    const QString preset = NameTemplateList->itemData(index).toString();
    if (!preset.isEmpty())
        NameTemplateEdit->setText(preset);
    TemplateEdited();
}

void TMediaSettingsBox::TemplateEdited()
{
    const QString text = NameTemplateEdit->text();
    // The list follows what is typed: a preset's text selects it, anything else is Custom.
    const int preset = NameTemplateList->findData(text.isEmpty() ? NameTemplate::Presets().first().Template : text);
    // findData gives -1 for a text that is no preset, and the last entry, Custom, is then
    // selected.
    NameTemplateList->setCurrentIndex(preset >= 0 ? preset : NameTemplateList->count() - 1);
    // A template with a problem shows the message in place of the example and is not used to build
    // a name.
    const QString problem = NameTemplate::Problem(text);
    if (!problem.isEmpty()) {
        NameExampleLabel->setText(problem);
        return;
    }
    const NameTemplate::TFields example = NameTemplate::ExampleFields();
    // Shown as the file will be named: through the one name routine.
    NameExampleLabel->setText(tr("Example: ")
                              + BuildFileName(NameTemplate::NameFor(text, example, example.value(QStringLiteral("title"))),
                                              QStringLiteral(".mp4")));
}

void TMediaSettingsBox::Show(const TSettings &s)
{
    NameTemplateEdit->setText(s.NameTemplate.isEmpty() ? NameTemplate::Presets().first().Template : s.NameTemplate);
    // Called directly because setText raises no signal when the text stays the same, and the
    // example would then not be filled.
    TemplateEdited();
    ExactCutsBtn->setChecked(s.ExactCuts);
    WriteMetadataBtn->setChecked(s.WriteMetadata);
    SplitChaptersBtn->setChecked(s.SplitChapters);
    // Stored numbers out of range are brought to the nearest entry: 7 becomes 2 and -1 becomes 0.
    SubtitleFileList->setCurrentIndex(qBound(0, s.SubtitleFile, 2));
    SponsorList->setCurrentIndex(qBound(0, s.SponsorSegments, 2));
    SponsorCategoriesEdit->setText(s.SponsorCategories);
    // Without the service's address the engine is never asked for segments.
    const bool service = !s.Services.SponsorBlockUrl.trimmed().isEmpty();
    SponsorList->setEnabled(service);
    SponsorCategoriesEdit->setEnabled(service);
    const QString tip = service ? QString() : tr("No sponsor-segment service address is configured");
    SponsorList->setToolTip(tip);
    SponsorCategoriesEdit->setToolTip(tip);
}

void TMediaSettingsBox::Save(TSettings &s) const
{
    const QString text = NameTemplateEdit->text().trimmed();
    // The plain title needs no template; a broken one is not kept.
    s.NameTemplate = text == NameTemplate::Presets().first().Template || !NameTemplate::Problem(text).isEmpty()
        ? QString()
        : text;
    s.ExactCuts = ExactCutsBtn->isChecked();
    s.WriteMetadata = WriteMetadataBtn->isChecked();
    s.SplitChapters = SplitChaptersBtn->isChecked();
    // currentIndex is -1 when nothing is selected; that is stored as 0, the first entry.
    s.SubtitleFile = qMax(0, SubtitleFileList->currentIndex());
    // While the list is disabled the stored sponsor values stay as they were, so they are still
    // there once a service address is set. isEnabled is also false when a parent widget is
    // disabled.
    if (SponsorList->isEnabled()) {
        s.SponsorSegments = qMax(0, SponsorList->currentIndex());
        s.SponsorCategories = SponsorCategoriesEdit->text().trimmed();
    }
}
