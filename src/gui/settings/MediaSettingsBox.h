#pragma once
#include "core/settings/Settings.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QWidget;

// The Downloads page's entries for the downloaded files' media: the file-name template
// with its presets and a live example, exact cuts, metadata, chapters, the subtitle as a
// file and sponsor segments.
class TMediaSettingsBox : public QObject
{
    Q_OBJECT
public:
    // Adds "Write metadata into files" to the Downloads page's form; the other entries
    // are on FilesPage, a page of their own for the caller to show.
    TMediaSettingsBox(QFormLayout *downloadsForm, QWidget *downloadsPage);

    QWidget *FilesPage = nullptr;
    void Show(const TSettings &s);
    void Save(TSettings &s) const;

    QComboBox *NameTemplateList = nullptr;
    QLineEdit *NameTemplateEdit = nullptr;
    QLabel *NameExampleLabel = nullptr;
    QCheckBox *ExactCutsBtn = nullptr;
    QCheckBox *WriteMetadataBtn = nullptr;
    QCheckBox *SplitChaptersBtn = nullptr;
    QComboBox *SubtitleFileList = nullptr;
    QComboBox *SponsorList = nullptr;
    QLineEdit *SponsorCategoriesEdit = nullptr;

private:
    void PresetChosen(int index);
    void TemplateEdited();
};
