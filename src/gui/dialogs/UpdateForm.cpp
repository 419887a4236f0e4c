/*
 * Announces a release with its version, its change log as HTML and a button for the download page.
 * ShowNewVersion fills the widgets and keeps the link; DownloadBtnClick later resolves that link
 * against the site address from the settings and hands the result to OpenUrl. The view for the
 * change log and the document inside it both answer requests for resources with an empty value.
 */
#include "gui/dialogs/UpdateForm.h"

#include "core/app/AppCore.h"
#include "core/update/ProgramUpdate.h"
#include "core/settings/SettingsManager.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The document itself would read local files and qrc resources when the view gives it
// nothing; a change log from the network gets neither.
class TNoResourceDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    // An invalid QVariant means the resource was not found, so the layout goes on without the
    // image or style sheet.
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};
} // namespace

TChangeLogView::TChangeLogView(QWidget *parent) : QTextBrowser(parent)
{
    // Must be in place before any HTML is set, as the document is what asks for the resources. The
    // view is its parent and deletes it.
    setDocument(new TNoResourceDocument(this));
    setOpenExternalLinks(false);
    // With this off a click on a link only emits anchorClicked; the view does not navigate to the
    // target.
    setOpenLinks(false);
}

QVariant TChangeLogView::loadResource(int type, const QUrl &name)
{
    // The change log is outside input: nothing it names is loaded.
    Q_UNUSED(type);
    Q_UNUSED(name);
    return QVariant();
}

TUpdateForm::TUpdateForm(TAppCore &Core) : TSubWindow(Qt::Tool), FCore(Core)
{
    setObjectName(QStringLiteral("UpdateForm"));
    setWindowTitle(tr("New Version"));
    // The main window stays usable while the announcement is open.
    SetEnablesMainOnClose(false);

    VersionLabel = new QLabel(this);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    // The text is made from the announcement, so markup in it is shown literally instead of being
    // rendered.
    VersionLabel->setTextFormat(Qt::PlainText);
    QFont bold = VersionLabel->font();
    bold.setBold(true);
    VersionLabel->setFont(bold);
    ChangeLogLabel = new QLabel(tr("Change log:"), this);
    WebBrowser1 = new TChangeLogView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setFixedHeight(302);
    CancelBtn = new QPushButton(tr("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    DownloadBtn = new QPushButton(tr("Download"), this);
    DownloadBtn->setObjectName(QStringLiteral("DownloadBtn"));
    DownloadBtn->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CancelBtn);
    buttons->addStretch(1);
    buttons->addWidget(DownloadBtn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(6);
    layout->addWidget(VersionLabel);
    layout->addWidget(ChangeLogLabel);
    layout->addWidget(WebBrowser1);
    layout->addStretch(1);
    layout->addLayout(buttons);

    OpenUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    connect(DownloadBtn, &QPushButton::clicked, this, &TUpdateForm::DownloadBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TUpdateForm::CancelBtnClick);

    setFixedSize(394, 389);
}

// Read from the settings at each call, so a changed address counts from the next click on. No
// settings manager gives the same empty string as an unset address.
QString TUpdateForm::MakerSiteUrl() const
{
    return FCore.SettingsManager ? FCore.SettingsManager->Settings().Services.MakerSiteUrl : QString();
}

void TUpdateForm::ShowNewVersion(const TUpdateData &UpdateData)
{
    VersionLabel->setText(TProgramUpdate::VersionLabelText(UpdateData));
    FDownloadLink = UpdateData.DownloadLink;
    WebBrowser1->clear();
    WebBrowser1->setHtml(UpdateData.ChangeLog);
    // show() alone does nothing for a window that is already open; raising and activating bring it
    // to the front when another announcement arrives.
    show();
    raise();
    activateWindow();
}

QString TUpdateForm::ResolvedDownloadLink() const
{
    const QString site = MakerSiteUrl();
    // Without a site address there is no page of ours to open.
    if (site.isEmpty())
        return QString();
    return TProgramUpdate::ResolveDownloadLink(FDownloadLink, site);
}

// Closes in either case: with no address to open, the click only dismisses the dialog.
void TUpdateForm::DownloadBtnClick()
{
    const QString link = ResolvedDownloadLink();
    if (!link.isEmpty() && OpenUrl)
        OpenUrl(QUrl(link));
    close();
}

void TUpdateForm::CancelBtnClick()
{
    close();
}
