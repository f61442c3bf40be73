#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tidewell::window {

// A text value that widgets bind to. Write observers run after every write, whoever made it,
// and also when the new text equals the old one.
class ObservableText {
public:
    using Observer = std::function<void()>;

    explicit ObservableText(std::string initial = {})
        : value_(std::move(initial)) {}

    const std::string& get() const { return value_; }

    void set(std::string value) {
        value_ = std::move(value);
        // Observers may register further observers; iterate over a snapshot.
        const auto observers = observers_;
        for (const auto& observer : observers) {
            observer();
        }
    }

    void trace_write(Observer observer) { observers_.push_back(std::move(observer)); }

private:
    std::string value_;
    std::vector<Observer> observers_;
};

} // namespace tidewell::window
