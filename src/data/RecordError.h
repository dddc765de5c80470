#pragma once

#include <QString>

#include <stdexcept>

// A failure of the record layer: a number, a description, and what it was doing with the file.
class RecordError : public std::runtime_error {
public:
    // The number every caller tests: the query names a table the file does not have.
    static constexpr qint64 MissingTable = -2147217865;
    static constexpr qint64 NoCurrentRecord = 3021;
    static constexpr qint64 UnknownField = 3265;
    static constexpr qint64 NotUpdatable = 3251;

    // What failed, for the message the user sees; a failure is a read unless it is marked otherwise.
    enum class Action { Open, Read, Write };

    RecordError(qint64 number, const QString& description, Action action = Action::Read)
        : std::runtime_error(description.toStdString())
        , m_number(number)
        , m_description(description)
        , m_action(action)
    {
    }

    qint64 number() const { return m_number; }
    const QString& description() const { return m_description; }
    Action action() const { return m_action; }

    // The same failure, met while doing action.
    RecordError during(Action action) const
    {
        RecordError error = *this;
        error.m_action = action;
        return error;
    }

private:
    qint64 m_number;
    QString m_description;
    Action m_action;
};
