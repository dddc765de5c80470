#include "ui/ClickLabel.h"

#include "ui/Application.h"

#include <QMouseEvent>

namespace ui {

ClickLabel::ClickLabel(QWidget* parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Released off the label, the press is taken back.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
        runEvent(onClick);
}

} // namespace ui
