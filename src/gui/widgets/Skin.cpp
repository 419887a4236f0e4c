/*
 * Switches the whole application between a light and a dark look by setting the Fusion style and
 * one of two palettes built here. Apply also records its choice in darkApplied, which is all that
 * IsDark reads; a palette set by other means would not be noticed.
 */
#include "gui/widgets/Skin.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace {
// Until the first Apply this reports the light look, whatever palette the application really has.
bool darkApplied = false;

// Colours set without a group apply to the active, inactive and disabled states alike. The
// disabled ones therefore have to come last, or the general calls would overwrite them.
QPalette LightPalette()
{
    QPalette p;
    const QColor window(0xf3, 0xf4, 0xf6);
    const QColor base(0xff, 0xff, 0xff);
    const QColor text(0x1f, 0x23, 0x28);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0xf7, 0xf8, 0xfa));
    p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xe1));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x86, 0x8b));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0xfb, 0xfb, 0xfc));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x1a, 0x73, 0xe8));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x1a, 0x5f, 0xc8));
    // From Light to Shadow the shades get steadily darker, in both palettes. Styles draw raised
    // and sunken edges from these roles, so a changed shade should keep its place in that order.
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(0xe6, 0xe8, 0xeb));
    p.setColor(QPalette::Mid, QColor(0xc4, 0xc8, 0xcc));
    p.setColor(QPalette::Dark, QColor(0xa0, 0xa4, 0xa8));
    p.setColor(QPalette::Shadow, QColor(0x70, 0x74, 0x78));
    const QColor disabledText(0x9a, 0x9e, 0xa3);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0xee, 0xef, 0xf1));
    return p;
}

// Sets the same roles as the light palette, so that none is left at a default when the look is
// switched. A role added to one belongs in the other as well.
QPalette DarkPalette()
{
    QPalette p;
    const QColor window(0x20, 0x22, 0x25);
    const QColor base(0x17, 0x18, 0x1a);
    const QColor text(0xe8, 0xea, 0xed);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    // Alternate rows are lighter than the base here, while in the light look they are slightly
    // darker.
    p.setColor(QPalette::AlternateBase, QColor(0x2a, 0x2c, 0x30));
    p.setColor(QPalette::ToolTipBase, QColor(0x30, 0x33, 0x37));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8a, 0x90, 0x96));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x2d, 0x30, 0x34));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(0xff, 0x6b, 0x6b));
    p.setColor(QPalette::Highlight, QColor(0x3b, 0x82, 0xf6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    p.setColor(QPalette::Light, QColor(0x3c, 0x40, 0x44));
    p.setColor(QPalette::Midlight, QColor(0x34, 0x37, 0x3b));
    p.setColor(QPalette::Mid, QColor(0x26, 0x28, 0x2b));
    p.setColor(QPalette::Dark, QColor(0x12, 0x13, 0x15));
    p.setColor(QPalette::Shadow, Qt::black);
    const QColor disabledText(0x6f, 0x74, 0x7a);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x26, 0x28, 0x2b));
    // Greys the selection in disabled widgets; the light palette has no such entry and keeps its
    // blue there.
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x54, 0x5a));
    return p;
}
} // namespace

void TSkin::Apply(int skinIndex)
{
    // The application takes ownership of the style. If Fusion cannot be created, the present style
    // stays and the palette is still applied.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    darkApplied = skinIndex != 0;
    // Set after the style, so that this palette and not the style's own has the last word.
    QApplication::setPalette(darkApplied ? DarkPalette() : LightPalette());
}

bool TSkin::IsDark()
{
    return darkApplied;
}
