#include "windows/WindowLook.h"

#include "ui/Application.h"
#include "ui/Font.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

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

// The window's outer size before the window system has framed it: the frame the anchor has.
QSize frameSizeOf(const QWidget& window, const QWidget& framed)
{
    const QSize frame = window.frameGeometry().size();
    if (frame != window.size())
        return frame;
    return window.size() + framed.frameGeometry().size() - framed.size();
}

void centre(QWidget& window, const QSize& frameSize, const QRect& area)
{
    QRect frame(QPoint(), frameSize);
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
}

// The top that aligns with the anchor's, moved up or down as far as a frame of the given
// height needs to stay on the screen.
int topWithin(const QRect& area, int top, int height)
{
    return std::max(area.top(), std::min(top, area.bottom() + 1 - height));
}

void placeBeside(QWidget& window, QWidget& anchor)
{
    const QScreen* screen = anchor.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect beside = anchor.frameGeometry();
    const QSize frame = frameSizeOf(window, anchor);

    const int top = topWithin(area, beside.top(), frame.height());
    for (const int left : {beside.right() + 1, beside.left() - frame.width()}) {
        const QRect place(QPoint(left, top), frame);
        if (area.contains(place)) {
            window.move(place.topLeft());
            return;
        }
    }
    // The pair side by side in the middle of the screen, the anchor on the left.
    const int width = beside.width() + frame.width();
    const int height = std::max(beside.height(), frame.height());
    if (width <= area.width() && height <= area.height()) {
        const int left = area.left() + (area.width() - width) / 2;
        const int pairTop = topWithin(area, beside.top(), height);
        anchor.move(left, pairTop);
        window.move(left + beside.width(), pairTop);
        return;
    }
    centre(window, frame, area);
}

// Places its window the first time the window shows, then goes: beside its anchor while the
// anchor is open, else centred on the window's screen.
class FirstShowPlacement final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void setAnchor(QWidget& anchor) { m_anchor = &anchor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (m_anchor && m_anchor->isVisible())
            placeBeside(*window, *m_anchor);
        else if (const QScreen* screen = window->screen())
            centre(*window, window->frameGeometry().size(), screen->availableGeometry());
        window->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> m_anchor;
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
    window.installEventFilter(new FirstShowPlacement(&window));
}

void WindowLook::showBeside(QWidget& window, QWidget& anchor)
{
    if (auto* placement = window.findChild<FirstShowPlacement*>(QString(), Qt::FindDirectChildrenOnly))
        placement->setAnchor(anchor);
    window.setScreen(anchor.screen());
    window.show();
}

void WindowLook::addKey(QWidget& window, const QKeySequence& key, std::function<void()> run)
{
    auto* shortcut = new QShortcut(key, &window);
    QObject::connect(shortcut, &QShortcut::activated, &window, [run = std::move(run)] { ui::runEvent(run); });
}

#include "WindowLook.moc"
