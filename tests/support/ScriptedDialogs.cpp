#include "support/ScriptedDialogs.h"

#include "module1/Module1.h"
#include "ui/Application.h"
#include "ui/HindiFont.h"

ScriptedDialogs::ScriptedDialogs()
{
    // Windows under test draw their Hindi texts as the program does.
    ui::registerHindiFont();
    ui::setMessageBoxBackend(this);
    ui::setFileDialogBackend(this);
    ui::setEnder([this](int code) {
        m_ended = true;
        m_exitCode = code;
    });
    ui::setUnhandledErrorHandler(Module1::ReportUnhandledError);
}

ScriptedDialogs::~ScriptedDialogs()
{
    ui::setMessageBoxBackend(nullptr);
    ui::setFileDialogBackend(nullptr);
    ui::setEnder({});
}

ui::Answer ScriptedDialogs::show(const ui::Message& message)
{
    m_shown.append(message);
    if (message.buttons == ui::Buttons::Ok)
        return ui::Answer::Ok;
    return m_answers.isEmpty() ? ui::Answer::No : m_answers.dequeue();
}

QString ScriptedDialogs::openFileName(const QString& filter)
{
    m_filters.append(filter);
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QStringList ScriptedDialogs::texts() const
{
    QStringList result;
    for (const ui::Message& m : m_shown)
        result.append(m.text);
    return result;
}

QString ScriptedDialogs::saveFileName(const QString& filter, const QString& suggested)
{
    m_filters.append(filter);
    m_suggested.append(suggested);
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}
