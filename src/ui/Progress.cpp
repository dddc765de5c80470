#include "ui/Progress.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <exception>
#include <memory>

namespace ui {

namespace {

// Work that ends sooner shows no dialog at all.
constexpr int ShowAfterMilliseconds = 400;

} // namespace

void Progress::setText(const QString& text)
{
    QMetaObject::invokeMethod(
        &m_dialog, [dialog = &m_dialog, text] { dialog->setLabelText(text); }, Qt::QueuedConnection);
}

void runWithProgress(const QString& title, const std::function<void(Progress&)>& work)
{
    QProgressDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setRange(0, 0);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setMinimumDuration(ShowAfterMilliseconds);
    dialog.hide();

    Progress progress(dialog);
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&progress, &dialog] {
        progress.m_cancelled = true;
        dialog.setLabelText(QStringLiteral("Cancelling..."));
    });

    std::exception_ptr failure;
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(ShowAfterMilliseconds, &dialog, [&dialog, &thread] {
        if (thread->isRunning())
            dialog.show();
    });
    thread->start();
    loop.exec();
    thread->wait();
    // The texts the work sent last must not reach a dialog that is gone.
    QCoreApplication::removePostedEvents(&dialog);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace ui
