#pragma once

#include "gui/widgets/skinbutton.h"

// A filter button of the recording list: a bitmap button (not selected, selected, disabled),
// checked while its filter is shown and exclusive among its sibling filter buttons, with its
// text, in the viewer's language, written over the bitmap. The text is its accessible name.
class ListFilterButton : public SkinButton {
    Q_OBJECT

public:
    ListFilterButton(const QString& text, int normal, int selected, int disabled,
                     QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Chooses the largest font size up to 11 pixels at which the text fits the button's face.
    void FitText();
};
