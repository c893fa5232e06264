#pragma once

#include <QAccessible>

class QWidget;

// Gives a container the accessible role of what it is (the main window a window, a pane a
// panel) where Qt would report a plain widget as a generic client area. Only for widgets without
// an accessible interface of their own: buttons, sliders and views keep Qt's. Call it before
// anything else asks for the widget's interface (setting its accessible name does).
void SetAccessibleRole(QWidget* widget, QAccessible::Role role);
