/*
 * Exposes a SkinSlider to Qt's accessibility layer as a slider with a value interface. Create
 * builds one interface per SkinSlider, and interface_cast hands out the value interface. The
 * getters read the slider's own value, range and single step. Values set by assistive tools go
 * through ChangePosition, so they are limited to the range and reported as positionSet, like a
 * user's move.
 */
#include "gui/widgets/skinslideraccessible.h"

#include "gui/widgets/skinslider.h"

SkinSliderAccessible::SkinSliderAccessible(SkinSlider* slider)
    : QAccessibleWidget(slider, QAccessible::Slider) {}

QAccessibleInterface* SkinSliderAccessible::Create(const QString& className, QObject* object) {
    // The class name must match exactly, and the object must be a widget because QAccessibleWidget
    // wraps it as one.
    if (className != QLatin1String("SkinSlider") || object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    return new SkinSliderAccessible(static_cast<SkinSlider*>(object));
}

void* SkinSliderAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) {
        return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QString SkinSliderAccessible::text(QAccessible::Text type) const {
    if (type == QAccessible::Value) {
        return QString::number(slider()->value());
    }
    return QAccessibleWidget::text(type);
}

SkinSlider* SkinSliderAccessible::slider() const {
    return static_cast<SkinSlider*>(widget());
}

QVariant SkinSliderAccessible::currentValue() const {
    return slider()->value();
}

void SkinSliderAccessible::setCurrentValue(const QVariant& value) {
    if (slider()->isEnabled()) {
        slider()->ChangePosition(value.toInt());
    }
}

QVariant SkinSliderAccessible::maximumValue() const {
    return slider()->maximum();
}

QVariant SkinSliderAccessible::minimumValue() const {
    return slider()->minimum();
}

QVariant SkinSliderAccessible::minimumStepSize() const {
    return slider()->singleStep();
}
