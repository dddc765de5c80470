#include "ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace ui {

namespace {

class QtMessageBoxes final : public MessageBoxBackend {
public:
    Answer show(const Message& message) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(message.title);
        box.setText(message.text);
        switch (message.icon) {
        case Icon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case Icon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case Icon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        }
        if (message.buttons == Buttons::YesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(message.secondButtonDefault ? QMessageBox::No : QMessageBox::Yes);
            box.setEscapeButton(QMessageBox::No);
            return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
        }
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return Answer::Ok;
    }
};

MessageBoxBackend*& installedMessageBox()
{
    static MessageBoxBackend* backend = nullptr;
    return backend;
}

} // namespace

void setMessageBoxBackend(MessageBoxBackend* backend)
{
    installedMessageBox() = backend;
}

Answer showMessage(Message message)
{
    if (message.title.isEmpty())
        message.title = QCoreApplication::applicationName();
    if (MessageBoxBackend* backend = installedMessageBox())
        return backend->show(message);
    static QtMessageBoxes qt;
    return qt.show(message);
}

} // namespace ui
