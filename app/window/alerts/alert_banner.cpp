/*
 * Builds a strip with a bell, a text and a Dismiss button that stays hidden until an alert is
 * shown. A new alert takes the place of the one on screen, whose text moves into a capped list
 * that feeds the tooltip.
 */
#include "app/window/alerts/alert_banner.hpp"

#include "app/window/table/bell_icon.hpp"
#include "app/window/common/dark_style.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tidewell::window {
namespace {

// The earlier alerts the tooltip lists.
constexpr qsizetype EARLIER_SHOWN = 10;

} // namespace

AlertBanner::AlertBanner(QWidget* parent)
    : QFrame(parent) {
    setObjectName("alert_banner");
    setStyleSheet(QString("#alert_banner { background: %1; border-radius: 6px; }")
                      .arg(ALERT_BANNER_COLOUR.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 6, 4);
    auto* bell = new QLabel(this);
    bell->setPixmap(bell_icon().pixmap(16, 16));
    row->addWidget(bell);
    text = new QLabel(this);
    // Event names come from outside, so characters such as < are shown as they are and not read as
    // markup.
    text->setTextFormat(Qt::PlainText);
    text->setAccessibleName("Alert");
    row->addWidget(text, 1);
    dismiss_button = new QPushButton("Dismiss", this);
    dismiss_button->setFlat(true);
    connect(dismiss_button, &QPushButton::clicked, this, &QWidget::hide);
    row->addWidget(dismiss_button);
    hide();
}

void AlertBanner::show_alert(const QString& title, const QString& body) {
    // Only a text still on screen moves to the earlier ones; a dismissed alert has hidden the
    // banner and is not listed again.
    if (isVisible() && !text->text().isEmpty()) {
        earlier_.prepend(text->text());
        // Newest first, so the eleventh and oldest entry falls off.
        earlier_ = earlier_.mid(0, EARLIER_SHOWN);
    }
    text->setText(body.isEmpty() ? title : title + " \u2014 " + body);
    text->setToolTip(earlier_.isEmpty() ? QString() : "Earlier:\n" + earlier_.join('\n'));
    show();
}

} // namespace tidewell::window
