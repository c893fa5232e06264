/*
 * Exposes a CBitmapSlider to Qt accessibility as a slider with a value interface. Reads come from
 * the slider's position and range. Writes go through ChangePosition, so they are clamped,
 * repainted and emitted as positionSet.
 */
#include "gui/widgets/cbitmapslideraccessible.h"

#include "gui/widgets/cbitmapslider.h"

CBitmapSliderAccessible::CBitmapSliderAccessible(CBitmapSlider* slider)
    : QAccessibleWidget(slider, QAccessible::Slider) {}

QAccessibleInterface* CBitmapSliderAccessible::Create(const QString& className, QObject* object) {
    // Qt calls the factory for every object. Returning null leaves the object to other factories
    // or the default.
    if (className != QLatin1String("CBitmapSlider") || object == nullptr ||
        !object->isWidgetType()) {
        return nullptr;
    }
    // The static_cast rests on the class-name and widget checks above.
    return new CBitmapSliderAccessible(static_cast<CBitmapSlider*>(object));
}

void* CBitmapSliderAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) {
        return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

CBitmapSlider* CBitmapSliderAccessible::slider() const {
    return static_cast<CBitmapSlider*>(widget());
}

QVariant CBitmapSliderAccessible::currentValue() const {
    return slider()->GetPos();
}

// Writes to a disabled slider are dropped.
void CBitmapSliderAccessible::setCurrentValue(const QVariant& value) {
    if (slider()->isEnabled()) {
        slider()->ChangePosition(value.toInt());
    }
}

QVariant CBitmapSliderAccessible::maximumValue() const {
    return slider()->GetRangeMax();
}

QVariant CBitmapSliderAccessible::minimumValue() const {
    return slider()->GetRangeMin();
}

// One whole unit per step.
QVariant CBitmapSliderAccessible::minimumStepSize() const {
    return 1;
}
