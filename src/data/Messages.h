#pragma once

#include "data/RecordError.h"

#include <QString>

#include <optional>

// The words of every unexpected-error message the program shows, in one place. They live in the
// lowest layer so that every layer above can use them.
namespace Messages {

// The record layer's own failures.
QString noCurrentRecord();
QString unknownField(const QString& name);
QString unknownField(int position);
QString notUpdatable();

// Why SQLite failed with this result code, primary or extended: a reason the user can act on.
QString reason(qint64 code);

// A failure of the directory file: what failed and why, then the database's own message.
QString failure(const RecordError& error);

// A failure from outside the record layer, with its own message underneath when it has one.
QString unexpected(const QString& message);

// What the disk refused to write, and what the user can do about it; nothing when the failure is
// no such refusal. what says what was not done ("The record was not saved").
std::optional<QString> refusedWrite(const QString& what, const RecordError& error);

// Said once at start when the file may only be read.
QString readOnlyFile();

// The suggestion lists under the City and State fields.
QString suggestionsUnread();

// The picture file a photo is stored from.
QString pictureNotFound();
QString pictureIsAFolder();
QString pictureNotPermitted();
QString pictureNotOpened(const QString& reason);
QString pictureCutShort();

} // namespace Messages
