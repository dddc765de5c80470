#pragma once

#include <QLabel>

#include <functional>

namespace ui {

// A label that the operator can click: Click follows a press and release of the left button on it.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);

    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace ui
