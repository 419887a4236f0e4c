// The settings' Account page: the site account and where its password is kept, and the
// cookies handed to the engine.
#include "gui/settings/SettingsForm.h"
#include "gui/settings/LanguageList.h"
#include "gui/settings/MediaSettingsBox.h"
#include "gui/widgets/Skin.h"
#include "core/app/AppCore.h"
#include "core/operations/SettingsActions.h"
#include "core/engine/EngineOptions.h"
#include "core/settings/SettingsManager.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>
#include <stdexcept>

namespace {

QLabel *FieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QWidget *TSettingsForm::CreateAccountPage()
{
    auto *page = new QWidget;
    UserPassBtn = new QCheckBox(tr("Use user name and password"), page);
    UserPassBtn->setObjectName(QStringLiteral("UserPassBtn"));
    UserEdit = new QLineEdit(page);
    UserEdit->setObjectName(QStringLiteral("UserEdit"));
    PasswordEdit = new QLineEdit(page);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    Label10 = new QLabel(tr("Please note that your password is saved and used as plain text."), page);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setWordWrap(true);
    Label10->setForegroundRole(QPalette::PlaceholderText);

    auto *form = new QFormLayout;
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(FieldLabel(tr("User name:"), page), UserEdit);
    form->addRow(FieldLabel(tr("Password:"), page), PasswordEdit);

    // Cookies: for sites that want a sign-in or a check that the user is not a bot.
    CookiesSourceList = new QComboBox(page);
    CookiesSourceList->setObjectName(QStringLiteral("CookiesSourceList"));
    CookiesSourceList->addItems({tr("No cookies"), tr("Cookies from a browser"),
                                 tr("Cookies file")});
    CookiesSourceList->setMinimumWidth(200);
    CookiesBrowserList = new QComboBox(page);
    CookiesBrowserList->setObjectName(QStringLiteral("CookiesBrowserList"));
    CookiesBrowserList->addItems({QStringLiteral("Firefox"), QStringLiteral("Chromium"), QStringLiteral("Chrome"),
                                  QStringLiteral("Brave"), QStringLiteral("Edge"), QStringLiteral("Opera"),
                                  QStringLiteral("Vivaldi")});
    CookiesBrowserList->setMinimumWidth(140);
    CookiesProfileEdit = new QLineEdit(page);
    CookiesProfileEdit->setObjectName(QStringLiteral("CookiesProfileEdit"));
    CookiesProfileEdit->setPlaceholderText(tr("profile (optional)"));
    CookiesFileEdit = new QLineEdit(page);
    CookiesFileEdit->setObjectName(QStringLiteral("CookiesFileEdit"));
    CookiesFileEdit->setPlaceholderText(tr("cookies.txt in Netscape format"));
    CookiesFileBrowseBtn = new QToolButton(page);
    CookiesFileBrowseBtn->setObjectName(QStringLiteral("CookiesFileBrowseBtn"));
    CookiesFileBrowseBtn->setText(QStringLiteral("..."));
    CookiesFileBrowseBtn->setToolTip(tr("Choose a cookies file"));
    auto *cookiesHint = new QLabel(
        tr("For sites that ask you to sign in or to confirm that you are not a bot."), page);
    cookiesHint->setObjectName(QStringLiteral("CookiesHintLabel"));
    cookiesHint->setWordWrap(true);
    cookiesHint->setForegroundRole(QPalette::PlaceholderText);

    auto *sourceRow = new QHBoxLayout;
    sourceRow->addWidget(CookiesSourceList);
    sourceRow->addStretch(1);
    auto *browserRow = new QHBoxLayout;
    browserRow->setSpacing(8);
    browserRow->addWidget(CookiesBrowserList);
    browserRow->addWidget(CookiesProfileEdit, 1);
    auto *fileRow = new QHBoxLayout;
    fileRow->setSpacing(4);
    fileRow->addWidget(CookiesFileEdit, 1);
    fileRow->addWidget(CookiesFileBrowseBtn);
    form->addRow(FieldLabel(tr("Cookies:"), page), sourceRow);
    form->addRow(FieldLabel(tr("Browser:"), page), browserRow);
    form->addRow(FieldLabel(tr("Cookies file:"), page), fileRow);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(UserPassBtn);
    layout->addLayout(form);
    layout->addWidget(cookiesHint);
    layout->addStretch(1);
    layout->addWidget(Label10);
    return page;
}
