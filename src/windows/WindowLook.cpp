#include "windows/WindowLook.h"

#include "ui/Font.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPalette>
#include <QScreen>
#include <QWidget>

void WindowLook::paintBackground(QWidget& window)
{
    QLinearGradient gradient(0, 0, 0, window.height());
    gradient.setColorAt(0, QColor(0xF4, 0xF7, 0xFB));
    gradient.setColorAt(1, QColor(0xDD, 0xE6, 0xF0));
    QPalette palette = window.palette();
    palette.setBrush(QPalette::Window, gradient);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

namespace {

// Centres its window on the screen the first time the window shows, then goes.
class CentreOnFirstShow final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            if (const QScreen* screen = window->screen()) {
                QRect frame = window->frameGeometry();
                frame.moveCenter(screen->availableGeometry().center());
                window->move(frame.topLeft());
            }
            deleteLater();
        }
        return false;
    }
};

} // namespace

void WindowLook::setUp(QWidget& window, const char* name, int clientWidth, int clientHeight)
{
    window.setObjectName(QString::fromLatin1(name));
    window.setFont(ui::unshaped(window.font()));
    window.setWindowTitle(QStringLiteral("Entry Master"));
    window.setFixedSize(ui::twips(clientWidth), ui::twips(clientHeight));
    window.setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window.installEventFilter(new CentreOnFirstShow(&window));
}
