#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class SkinSlider;

// What assistive tools see of a SkinSlider: a slider (named by its accessible name) whose value
// they read within its range and set as a user's drag would, reported to its owner.
class SkinSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SkinSliderAccessible(SkinSlider* slider);

    // The factory Qt asks for every object; answers for SkinSlider only.
    static QAccessibleInterface* Create(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    SkinSlider* slider() const;
};
