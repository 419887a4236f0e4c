/*
 * Builds a fixed-size about window once and fills in its changeable texts each time it is shown.
 * The owner supplies the version text and the homepage action as callbacks; both are looked up
 * only when needed, so they may be set after construction, and either may stay unset.
 */
#include "gui/dialogs/AboutForm.h"

#include "gui/widgets/Icons.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Adjacent literals are joined with nothing between them, so each piece that breaks inside a
// sentence needs its trailing space. The text does not go through tr and reads the same in every
// language.
const char *const kLicence =
    "Morvane Video Downloader is free to use for personal, non-commercial purposes.\n\n"
    "The program is provided \"as is\", without warranty of any kind, express or implied, "
    "including but not limited to the warranties of merchantability, fitness for a particular "
    "purpose and noninfringement. In no event shall the authors be liable for any claim, damages "
    "or other liability arising from the use of the program.\n\n"
    "You are responsible for downloading only material that you have the right to download. "
    "Respect the terms of the sites you use and the rights of the authors of the material.\n\n"
    "The download engines and FFmpeg are separate programs with their own licences; they are run "
    "as they are and are not part of this program.";
}

TAboutForm::TAboutForm() : TSubWindow(Qt::Tool)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(tr("About"));

    auto *picture = new QLabel(this);
    picture->setPixmap(TIcons::ProgramPicture(64));
    picture->setFixedSize(64, 64);
    auto *title = new QLabel(QStringLiteral("Morvane Video Downloader"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    VersionLabel = new QLabel(this);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    NoticeLabel = new QLabel(this);
    NoticeLabel->setObjectName(QStringLiteral("NoticeLabel"));
    NoticeLabel->setWordWrap(true); // room for the longer languages
    HomepageLinkLabel = new QLabel(this);
    HomepageLinkLabel->setObjectName(QStringLiteral("HomepageLinkLabel"));
    // The href is only a marker: QLabel does not open links itself by default but emits
    // linkActivated, and the handler below ignores the address. A translation must keep the anchor
    // tag, or there is nothing to click.
    HomepageLinkLabel->setText(tr("<a href=\"homepage\">Homepage</a>"));
    HomepageLinkLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    HomepageLinkLabel->setCursor(Qt::PointingHandCursor);
    LicenceMemo = new QPlainTextEdit(QString::fromUtf8(kLicence), this);
    LicenceMemo->setReadOnly(true);
    CloseBtn = new QPushButton(tr("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));

    // The inner layouts start without a parent and are taken over by the layout they are added to;
    // the outermost one is installed on the window.
    auto *texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(VersionLabel);
    texts->addWidget(NoticeLabel);
    texts->addWidget(HomepageLinkLabel);
    auto *head = new QHBoxLayout;
    head->addWidget(picture, 0, Qt::AlignTop);
    head->addSpacing(12);
    head->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addLayout(head);
    layout->addSpacing(8);
    // The stretch of 1 gives the licence text the height left over by the other rows.
    layout->addWidget(LicenceMemo, 1);
    layout->addLayout(buttons);
    setFixedSize(441, 471);

    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(HomepageLinkLabel, &QLabel::linkActivated, this, [this] {
        if (OnHomepage)
            OnHomepage();
    });
}

// The year is passed in, so the result does not depend on the clock: 2025 gives "2018-2025", and a
// clock set back to 2017 still gives "2018" rather than a backward range.
QString TAboutForm::NoticeYears(int currentYear)
{
    return currentYear < 2019 ? QStringLiteral("2018") : QStringLiteral("2018-") + QString::number(currentYear);
}

// Version and year are read anew at each show, before the base class handles the event, so a
// window kept open or reused across New Year shows the right range when next shown. Without a
// VersionText callback the label is empty.
void TAboutForm::showEvent(QShowEvent *event)
{
    VersionLabel->setText(VersionText ? VersionText() : QString());
    NoticeLabel->setText(tr("Copyright \u00A9 ") + NoticeYears(QDate::currentDate().year())
                         + tr(" Morvane. All rights reserved."));
    TSubWindow::showEvent(event);
}
