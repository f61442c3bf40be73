/*
 * Lends one slot to a single holder at a time, told apart by address, and signals only real
 * changes.
 */
#include "app/window/fetch/fetch_gate.hpp"

namespace tidewell::window {

bool FetchGate::take(const QObject* holder) {
    if (holder_ == holder) {
        return true;
    }
    if (holder_ != nullptr) {
        return false;
    }
    holder_ = holder;
    emit changed();
    return true;
}

void FetchGate::give_back(const QObject* holder) {
    // A null holder would match a free gate and emit changed() for nothing.
    if (holder_ != holder || holder == nullptr) {
        return;
    }
    holder_ = nullptr;
    emit changed();
}

} // namespace tidewell::window
