#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

namespace tidewell::window {

// A band above the table that shows alerts where the desktop has no notification service: the
// latest alert until dismissed, the earlier ones of the session in its tooltip.
class AlertBanner : public QFrame {
    Q_OBJECT

public:
    explicit AlertBanner(QWidget* parent);

    void show_alert(const QString& title, const QString& body);

    QLabel* text = nullptr;
    QPushButton* dismiss_button = nullptr;

private:
    QStringList earlier_;
};

} // namespace tidewell::window
