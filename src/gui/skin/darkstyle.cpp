/*
 * Gives the whole application the Fusion style, a palette built from the shared skin colours and a
 * default font. All three are set on the QApplication, so the standard widgets and dialogs take
 * them up.
 */
#include "gui/skin/darkstyle.h"

#include "gui/skin/skincolors.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

void ApplyDarkStyle(QApplication& application) {
    application.setStyle(QStyleFactory::create("Fusion"));

    // Starts from a default palette, so roles not set here keep Qt's values. Base (51 grey) is
    // darker than Window (60), so edit fields and lists sit below the panels around them.
    QPalette palette;
    palette.setColor(QPalette::Window, skin::kPanel);
    palette.setColor(QPalette::WindowText, skin::kText);
    palette.setColor(QPalette::Base, skin::kBackground);
    palette.setColor(QPalette::AlternateBase, skin::kRaised);
    palette.setColor(QPalette::Text, skin::kText);
    palette.setColor(QPalette::Button, skin::kRaised);
    palette.setColor(QPalette::ButtonText, skin::kText);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, skin::kHighlight);
    palette.setColor(QPalette::ToolTipText, skin::kHighlightText);
    palette.setColor(QPalette::Highlight, skin::kSelection);
    palette.setColor(QPalette::HighlightedText, skin::kSelectionText);
    palette.setColor(QPalette::Link, skin::kSelection);
    palette.setColor(QPalette::PlaceholderText, skin::kDisabledText);
    // These three calls must follow the all-group calls above, which would otherwise overwrite
    // them. Only the Disabled group changes here; Active and Inactive keep kText.
    palette.setColor(QPalette::Disabled, QPalette::Text, skin::kDisabledText);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, skin::kDisabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, skin::kDisabledText);
    application.setPalette(palette);

    // NanumGothic first so that Korean texts never fall back to boxes.
    QFont font("NanumGothic", 9);
    // The families list is the lookup order for glyphs the first font lacks, and 9 is the point
    // size.
    font.setFamilies({"NanumGothic", "DejaVu Sans", "sans-serif"});
    application.setFont(font);
}
