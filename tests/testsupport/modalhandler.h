#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace testsupport {

// Runs `act` on the application's modal dialog of type Dialog once it shows (a modal dialog
// runs its own event loop, so the test cannot wait for it from outside).
template <typename Dialog>
class ModalHandler {
public:
    explicit ModalHandler(std::function<void(Dialog*)> act) : act_(std::move(act)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                poll_.stop();
                act_(dialog);
                handled_ = true;
            }
        });
        poll_.start(50);
    }
    bool handled() const { return handled_; }

private:
    std::function<void(Dialog*)> act_;
    QTimer poll_;
    bool handled_ = false;
};

}  // namespace testsupport
