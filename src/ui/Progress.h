#pragma once

#include <QString>

#include <atomic>
#include <functional>

class QProgressDialog;

namespace ui {

// What long work tells its progress dialog and asks of it. Both are safe to call from the
// work's own thread.
class Progress {
public:
    void setText(const QString& text);
    bool cancelled() const { return m_cancelled.load(); }

private:
    friend void runWithProgress(const QString&, const std::function<void(Progress&)>&);
    explicit Progress(QProgressDialog& dialog)
        : m_dialog(dialog)
    {
    }

    QProgressDialog& m_dialog;
    std::atomic<bool> m_cancelled = false;
};

// Runs work on a thread of its own and returns when it ends; meanwhile the windows wait behind a
// modal dialog with a busy bar, the work's text and Cancel, shown once the work has taken long
// enough to be noticed. An error the work throws is thrown again here.
void runWithProgress(const QString& title, const std::function<void(Progress&)>& work);

} // namespace ui
