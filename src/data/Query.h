#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

// One query for the record layer: its text and the values bound to its placeholders.
// Typed or picked text only ever enters a query as a bound value.
struct Query {
    enum class Kind {
        Select, // a read-only snapshot of the text's rows
        TableRows, // the rows of one table matching a condition; they can be changed
        TableAppend, // no rows: a recordset over one table, only for adding rows
    };

    Kind kind = Kind::Select;
    QString text;
    QVariantList binds;
    QString table;
    // A query that only helps the operator along while typing: with the file held by another
    // program it waits a moment, not the connection's full time, and then gives no rows.
    bool skipWhenBusy = false;
    // The same query in PostgreSQL's words where they differ from SQLite's, with the same binds
    // unless it has its own; the record layer runs it on a server.
    QString serverText = {};
    std::optional<QVariantList> serverBinds = {};

    static Query select(QString text, QVariantList binds = {})
    {
        return {Kind::Select, std::move(text), std::move(binds), {}};
    }
    static Query rowsOf(QString table, QString condition, QVariantList binds)
    {
        return {Kind::TableRows, std::move(condition), std::move(binds), std::move(table)};
    }
    static Query appendTo(QString table) { return {Kind::TableAppend, {}, {}, std::move(table)}; }

    Query skippedWhenBusy() &&
    {
        skipWhenBusy = true;
        return std::move(*this);
    }

    Query onServer(QString text, std::optional<QVariantList> binds = std::nullopt) &&
    {
        serverText = std::move(text);
        serverBinds = std::move(binds);
        return std::move(*this);
    }
    const QString& textOn(bool server) const { return server && !serverText.isEmpty() ? serverText : text; }
    const QVariantList& bindsOn(bool server) const { return server && serverBinds ? *serverBinds : binds; }

    bool isEmpty() const { return kind == Kind::Select && text.isEmpty(); }
};
