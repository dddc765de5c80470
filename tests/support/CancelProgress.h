#pragma once

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

// While it lives, presses Cancel on the progress dialog of long work once the dialog shows, as an
// operator would; shown is told of the dialog before, afterwards after.
class CancelProgress {
public:
    explicit CancelProgress(std::function<void(QProgressDialog&)> shown = {}, std::function<void()> afterwards = {})
        : m_shown(std::move(shown))
        , m_afterwards(std::move(afterwards))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { cancelShownDialog(); });
        m_timer.start();
    }

    bool pressed() const { return m_pressed; }

private:
    void cancelShownDialog()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            if (m_shown)
                m_shown(*dialog);
            QPushButton* button = dialog->findChild<QPushButton*>();
            QVERIFY(button && button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
            m_pressed = true;
            m_timer.stop();
            if (m_afterwards)
                m_afterwards();
        }
    }

    std::function<void(QProgressDialog&)> m_shown;
    std::function<void()> m_afterwards;
    QTimer m_timer;
    bool m_pressed = false;
};
