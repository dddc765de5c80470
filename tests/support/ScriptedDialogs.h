#pragma once

#include "ui/FileDialog.h"
#include "ui/MessageBox.h"

#include <QList>
#include <QQueue>
#include <QStringList>

// Stands in for every modal thing while it lives: message boxes are recorded and answered
// from a script, the Open dialog returns scripted names, and ending the program is recorded.
class ScriptedDialogs final : public ui::MessageBoxBackend, public ui::FileDialogBackend {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    ui::Answer show(const ui::Message& message) override;
    QString openFileName(const QString& filter) override;
    // Save dialogs take the same scripted names.
    QString saveFileName(const QString& filter, const QString& suggested) override;
    void showFolder(const QString& path) override { m_folders.append(path); }

    // The answer to the next Yes/No box; unscripted ones are answered No.
    void answerNext(ui::Answer answer) { m_answers.enqueue(answer); }
    void chooseNextFile(const QString& path) { m_files.enqueue(path); }

    const QList<ui::Message>& shown() const { return m_shown; }
    QStringList texts() const;
    const ui::Message& last() const { return m_shown.last(); }
    void clear() { m_shown.clear(); }

    const QStringList& filters() const { return m_filters; }
    const QStringList& suggested() const { return m_suggested; }
    const QStringList& shownFolders() const { return m_folders; }
    bool ended() const { return m_ended; }
    int exitCode() const { return m_exitCode; }

private:
    QList<ui::Message> m_shown;
    QQueue<ui::Answer> m_answers;
    QQueue<QString> m_files;
    QStringList m_filters;
    QStringList m_suggested;
    QStringList m_folders;
    bool m_ended = false;
    int m_exitCode = 0;
};
