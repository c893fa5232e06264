#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class CBitmapSlider;

// What assistive tools see of a CBitmapSlider: a slider (named by its accessible name) whose
// value they read within its range and set as a user's drag would, reported to its owner.
class CBitmapSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit CBitmapSliderAccessible(CBitmapSlider* slider);

    // The factory Qt asks for every object; answers for CBitmapSlider only.
    static QAccessibleInterface* Create(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    CBitmapSlider* slider() const;
};
