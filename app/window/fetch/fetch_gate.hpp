#pragma once

#include <QObject>

namespace tidewell::window {

// One fetch at a time in the window: the table's fetch, its automatic refresh and "Fill
// history" send through the same key and service, and none starts while another runs. Each
// takes the gate as it starts and gives it back when it ends.
class FetchGate : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // False, and nothing changes, when another holder has the gate.
    bool take(const QObject* holder);
    // Only the holder gives the gate back; anyone else's call does nothing.
    void give_back(const QObject* holder);

    bool taken() const { return holder_ != nullptr; }
    // Taken by someone other than `holder`.
    bool taken_by_other(const QObject* holder) const {
        return holder_ != nullptr && holder_ != holder;
    }

signals:
    void changed();

private:
    const QObject* holder_ = nullptr;
};

} // namespace tidewell::window
